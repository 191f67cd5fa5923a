// The wheels room of the physics world: the raycast vehicle under a body's wheel colliders,
// built from them, fed their values before each step and read back into them after.
#include "engine/physics/wheels.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/queries.h"

namespace engine::physics_detail {

// Casts one suspension ray and adds exactly one entry to hits, null for a miss. read_wheels relies
// on this to match the entries to the wheels by position.
void* VehicleRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
    struct Callback : btCollisionWorld::ClosestRayResultCallback {
        const BodyRec* self;
        Callback(const btVector3& a, const btVector3& b, const BodyRec* s) : ClosestRayResultCallback(a, b), self(s) {
            // All bits are set, which leaves the choice of objects to needsCollision.
            m_collisionFilterGroup = -1;
            m_collisionFilterMask = -1;
        }
        // Passes over objects that give no contact response, such as triggers, and the vehicle's
        // own body, which the ray would otherwise hit from within. An object without a tag still
        // counts as ground.
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (!o->hasContactResponse()) return false;
            auto* t = static_cast<const ObjTag*>(o->getUserPointer());
            return !(t && t->body == self);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
            btVector3 n = normal_in_world ? r.m_hitNormalLocal
                                          : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            btScalar f = r.m_hitFraction;
            refine_box_hit(r.m_collisionObject, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1,
                           m_rayFromWorld, m_rayToWorld, f, n);
            // Refining may move the hit farther along the ray, behind one already accepted, so it
            // is compared again. Returning the old fraction leaves the search range as it was.
            if (f > m_closestHitFraction) return m_closestHitFraction;
            r.m_hitFraction = f;
            r.m_hitNormalLocal = n;
            // The normal was turned to world axes above, hence true here; passing the old flag
            // could rotate it twice.
            return ClosestRayResultCallback::addSingleResult(r, true);
        }
    } cb(from, to, &self_);
    ray_test(world_, from, to, cb);
    hits.push_back(cb.hasHit() ? cb.m_collisionObject : nullptr);
    if (!cb.hasHit()) return nullptr;
    result.m_hitPointInWorld = cb.m_hitPointWorld;
    result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
    result.m_distFraction = cb.m_closestHitFraction;
    // A non-null result is what tells Bullet's vehicle that the wheel has ground under it.
    return const_cast<btCollisionObject*>(cb.m_collisionObject);
}

namespace {

// The wheel's hanging point in the body's axes, measured from the body's origin in world units.
vec3 wheel_connection(const WheelCollider& w, const GameObject& body_obj) {
    const Transform& wt = w.transform();
    const Transform& bt = body_obj.transform();
    const vec3 p = wt.position() + wt.rotation() * (w.center * wt.lossy_scale());
    return glm::inverse(bt.rotation()) * (p - bt.position());
}

}  // namespace

// Drops the old vehicle first, so a body with no wheels, or one that is not in the world, ends up
// with none. Otherwise the wheels are added in the order of b.wheels, which their indices and the
// ray hits both follow.
void rebuild_vehicle(btCollisionWorld& world, BodyRec& b) {
    b.vehicle_dirty = false;
    // A body at rest must settle again on its new set of wheels.
    b.resting = false;
    b.vehicle.reset();
    if (b.wheels.empty() || !b.body || !b.in_world) return;
    auto v = std::make_unique<VehicleRec>();
    v->raycaster = std::make_unique<VehicleRaycaster>(world, b);
    v->vehicle = std::make_unique<btRaycastVehicle>(v->tuning, b.body.get(), v->raycaster.get());
    // The axis numbers for right, up and forward: x, y and z.
    v->vehicle->setCoordinateSystem(0, 1, 2);
    const GameObject& obj = b.comp->game_object();
    for (size_t i = 0; i < b.wheels.size(); ++i) {
        WheelRec& w = *b.wheels[i];
        WheelCollider& wc = *w.comp;
        w.connection = wheel_connection(wc, obj);
        // The difference stays the same while both versions advance together, so apply_wheels can
        // tell when the wheel has moved relative to the body.
        w.version = wc.transform().version() - obj.transform().version();
        // These floors, repeated in apply_wheels, keep the radius and travel above zero, since
        // torques are divided by the radius.
        const float radius = std::max(0.01f, wc.radius);
        const float rest = std::max(0.001f, wc.suspension_distance);
        // The wheel hangs along -y with its axle along -x. The last argument marks it as a front
        // wheel when it sits ahead of the body's origin.
        v->vehicle->addWheel(to_bt(w.connection), btVector3(0, -1, 0), btVector3(-1, 0, 0), rest, radius, v->tuning,
                             w.connection.z > 0);
        w.index = int(i);
        w.suspension_length = rest;
    }
    v->wheels = b.wheels;
    // Not an action of the world: pre_tick runs it, see forces.cpp.
    b.vehicle = std::move(v);
}

// Needs an existing vehicle and must run before its rays are cast, because it clears the hits of
// the previous step. Settings are copied afresh on each call, so a changed spring or torque needs
// no rebuild.
void apply_wheels(BodyRec& b, float dt) {
    VehicleRec& v = *b.vehicle;
    v.raycaster->hits.clear();
    const float mass = b.applied_kinematic ? 1.0f : std::max(b.comp->mass, 1e-7f);
    const GameObject& obj = b.comp->game_object();
    for (WheelRec* w : v.wheels) {
        WheelCollider& wc = *w->comp;
        btWheelInfo& wi = v.vehicle->getWheelInfo(w->index);
        const unsigned long long ver = wc.transform().version() - obj.transform().version();
        if (ver != w->version) {
            w->version = ver;
            w->connection = wheel_connection(wc, obj);
            wi.m_chassisConnectionPointCS = to_bt(w->connection);
        }
        const float radius = std::max(0.01f, wc.radius);
        const float travel = std::max(0.001f, wc.suspension_distance);
        wi.m_suspensionRestLength1 = travel;
        // Bullet takes this in centimetres. Travel equal to the rest length lets the wheel rise
        // right up to its hanging point: 0.3 gives 30.
        wi.m_maxSuspensionTravelCm = travel * 100;
        wi.m_wheelsRadius = radius;
        // Bullet multiplies the suspension force by the body's mass, so it is divided out here to
        // keep the spring in N/m: 35000 on a 1400 kg body becomes 25.
        wi.m_suspensionStiffness = std::max(0.0f, wc.suspension_spring) / mass;
        wi.m_wheelsDampingCompression = std::max(0.0f, wc.suspension_damper) / mass;
        wi.m_wheelsDampingRelaxation = wi.m_wheelsDampingCompression;
        wi.m_frictionSlip = std::max(0.0f, wc.friction);
        wi.m_rollInfluence = wc.roll_influence;
        // High enough that in practice the spring and damper alone decide the push.
        wi.m_maxSuspensionForce = 1e9f;
        wi.m_steering = wc.steer_angle * kDeg2Rad;
        // Torque becomes force at the tyre: 400 N·m on a radius of 0.5 gives 800 N.
        wi.m_engineForce = wc.motor_torque / radius;
        // Bullet's brake is the most impulse that rolling friction may take in one step.
        wi.m_brake = std::max(0.0f, wc.brake_torque) / radius * dt;
    }
}

// Runs after the vehicle has cast its rays and copies the results into the records that
// WheelCollider reads.
void read_wheels(BodyRec& b, float dt) {
    VehicleRec& v = *b.vehicle;
    // With a different count, entry i may belong to another wheel, so the ground collider is left
    // null.
    const bool hits_match = v.raycaster->hits.size() == v.wheels.size();
    const Rigidbody& rb = *b.comp;
    const quat rot = rb.transform().rotation();
    for (size_t i = 0; i < v.wheels.size(); ++i) {
        WheelRec& w = *v.wheels[i];
        const btWheelInfo& wi = v.vehicle->getWheelInfo(w.index);
        w.grounded = wi.m_raycastInfo.m_isInContact;
        w.suspension_length = float(wi.m_raycastInfo.m_suspensionLength);
        w.hit_collider = nullptr;
        if (w.grounded) {
            w.hit_point = to_glm(wi.m_raycastInfo.m_contactPointWS);
            w.hit_normal = to_glm(wi.m_raycastInfo.m_contactNormalWS);
            if (hits_match && v.raycaster->hits[i]) {
                auto* t = static_cast<const ObjTag*>(v.raycaster->hits[i]->getUserPointer());
                if (t) w.hit_collider = t->type == ObjTag::Body ? (t->collider ? t->collider->comp : nullptr)
                                                                : (t->collider ? t->collider->comp : nullptr);
            }
            const float steer = w.comp->steer_angle * kDeg2Rad;
            // The body's forward axis turned by the steering: 0 degrees gives +z and 90 degrees
            // gives +x.
            const vec3 fwd = rot * vec3(std::sin(steer), 0, std::cos(steer));
            // Spin follows the speed of the body at the contact point, not the motor: 10 units per
            // second on a radius of 0.5 gives 20 radians per second.
            w.spin_rate = glm::dot(rb.point_velocity(w.hit_point), fwd) / std::max(0.01f, w.comp->radius);
        } else {
            // In the air the spin fades by 1 % per call, to about 37 % after 100 steps.
            w.spin_rate *= 0.99f;
        }
        // Kept within one turn either way, with its sign, so the angle does not lose precision as
        // it grows.
        w.spin = std::fmod(w.spin + w.spin_rate * dt, 2 * kPi);
    }
}

// Looks at b.wheels and not at the vehicle, so it also answers before one is built. Torque in
// either direction counts.
bool driven(const BodyRec& b) {
    for (const WheelRec* w : b.wheels)
        if (w->comp->motor_torque != 0) return true;
    return false;
}

// No vehicle or no wheels gives false; otherwise an empty list would pass as fully braked.
bool all_wheels_braked(const BodyRec& b) {
    if (!b.vehicle || b.vehicle->wheels.empty()) return false;
    for (const WheelRec* w : b.vehicle->wheels)
        if (!(w->comp->brake_torque > 0)) return false;
    return true;
}

// Reflects the contacts stored by the latest read_wheels; as above, a body without wheels does not
// count as grounded.
bool all_wheels_grounded(const BodyRec& b) {
    if (!b.vehicle || b.vehicle->wheels.empty()) return false;
    for (const WheelRec* w : b.vehicle->wheels)
        if (!w->grounded) return false;
    return true;
}

bool any_wheel_grounded(const BodyRec& b) {
    if (!b.vehicle) return false;
    for (const WheelRec* w : b.vehicle->wheels)
        if (w->grounded) return true;
    return false;
}

}  // namespace engine::physics_detail
