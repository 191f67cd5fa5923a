// The forces room of the physics world: the pushes gathered by scripts going into Bullet
// before each step, the drag model inside it, the exact free flight after it, and bodies
// coming to rest and waking.
#include "engine/physics/forces.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/wheels.h"

namespace engine {

using namespace physics_detail;

namespace {

// A body comes to rest when, on all its wheels or on what it touches, it moves and turns
// slower than this and its speed changed by less than this in the step (so it is not merely
// turning round, as at the top of a bounce): a hill of about 1.5 degrees or more keeps a
// free-rolling car rolling.
constexpr float kRestSpeed = 0.005f;  // m/s
constexpr float kRestSpin = 0.005f;   // rad/s
// Brakes on every wheel hold a vehicle that has all but stopped (here) at rest while its
// springs settle; they would otherwise rock it to and fro by a few cm/s for a moment.
constexpr float kHeldSpeed = 0.05f;  // m/s
constexpr float kHeldSpin = 0.05f;   // rad/s
// A push that changes the velocity by less than this a second does not move a resting body
// (the flight model's lift at a crawl, say).
constexpr float kRestPush = 0.05f;  // m/s² (and rad/s² for turning)
// The ground under a resting wheel moved or went: the body wakes.
constexpr float kRestGroundShift = 0.001f;

}  // namespace

// Before the step, for a body moved by forces: the pushes gathered since the last step.
void PhysicsWorld::Impl::Forces::push(BodyRec& b, float dt, const vec3& gravity) {
    Rigidbody& rb = *b.comp;
    const float m = std::max(rb.mass, 1e-7f);
    const vec3 lin = linear_mask(rb.constraints());
    const vec3 force = rb.force_ + rb.acceleration_ * m;
    const vec3 turn = to_glm(b.body->getInvInertiaTensorWorld() * to_bt(rb.torque_)) + rb.angular_acceleration_;
    b.pushed = glm::length(force) / m >= kRestPush || glm::length(turn) >= kRestPush || driven(b);
    // Anything that moves it wakes a resting body: a push, driven wheels, a velocity
    // given by a script or left by a contact.
    if (b.resting && (b.pushed || rb.velocity_ != vec3(0.0f) || rb.angular_velocity_ != vec3(0.0f)))
        b.resting = false;
    b.body->applyCentralForce(to_bt(force));
    b.body->applyTorque(to_bt(rb.torque_));
    if (rb.angular_acceleration_ != vec3(0.0f)) {
        const vec3 w = rb.angular_velocity_ + rb.angular_acceleration_ * angular_mask(rb.constraints()) * dt;
        b.body->setAngularVelocity(to_bt(w));
    }
    b.step_accel = ((rb.use_gravity ? gravity : vec3(0.0f)) + force / m) * lin;
}

// Inside Bullet's step, before it moves anything: this step's forces (gravity
// included) and then the drag model, v <- (v + a dt) / (1 + drag dt), go into the
// velocities, so the positions are integrated with the dragged speed.
void PhysicsWorld::Impl::Forces::pre_tick(btDynamicsWorld* w, btScalar dt) {
    auto* self = static_cast<Impl*>(w->getWorldUserInfo());
    // The wheels push first, on the velocities as they are, and before the move, so a
    // car resting on its springs reads zero velocity (as a world action after the move
    // it would read +g dt).
    for (auto& up : self->bodies) {
        BodyRec& b = *up;
        if (b.resting && !still_resting(*self, b)) b.resting = false;
        if (b.in_world && b.vehicle && !b.resting) b.vehicle->vehicle->updateVehicle(dt);
    }
    for (auto& up : self->bodies) {
        BodyRec& b = *up;
        if (!b.in_world || b.applied_kinematic) continue;
        btRigidBody& body = *b.body;
        if (b.resting) {
            // Held up, pushed by nothing: gravity and what holds the body up balance.
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
            body.clearForces();
            continue;
        }
        const Rigidbody& rb = *b.comp;
        btVector3 v = body.getLinearVelocity() + body.getTotalForce() * (body.getInvMass() * dt);
        btVector3 av = body.getAngularVelocity() + body.getInvInertiaTensorWorld() * body.getTotalTorque() * dt;
        v /= 1 + std::max(0.0f, rb.drag) * dt;
        av /= 1 + std::max(0.0f, rb.angular_drag) * dt;
        body.setLinearVelocity(v * body.getLinearFactor());
        body.setAngularVelocity(av * body.getAngularFactor());
        body.clearForces();
    }
}

// Bullet integrates positions with the step's end velocity; in free flight we take back
// half a step of the acceleration so constant pushes (a fall) follow x = v t + a t^2 / 2
// exactly. Resting and wheeled bodies are left as they are.
void PhysicsWorld::Impl::Forces::free_flight(BodyRec& b, btTransform& tf, float dt) {
    if (!b.in_contact && !any_wheel_grounded(b) && b.step_accel != vec3(0.0f)) {
        tf.setOrigin(tf.getOrigin() - to_bt(b.step_accel * (0.5f * dt * dt)));
        b.body->setWorldTransform(tf);
        b.body->setInterpolationWorldTransform(tf);
    }
}

// After the step: a body that stands still on all its wheels, or on what it touches,
// pushed by nothing but gravity, comes to rest. Its velocity is then exactly zero, not
// the trace that springs, dampers and contacts leave as they settle, and it is not moved
// until something wakes it (see step and still_resting).
void PhysicsWorld::Impl::Forces::update_rest(BodyRec& b) {
    Rigidbody& rb = *b.comp;
    const float speed = glm::length(rb.velocity_), spin = glm::length(rb.angular_velocity_);
    const bool on_wheels = all_wheels_grounded(b);
    const bool settled = (on_wheels || b.in_contact) && speed < kRestSpeed && spin < kRestSpin &&
                         glm::length(rb.velocity_ - b.pre_velocity) < kRestSpeed &&
                         glm::length(rb.angular_velocity_ - b.pre_angular) < kRestSpin;
    const bool held = on_wheels && all_wheels_braked(b) && speed < kHeldSpeed && spin < kHeldSpin;
    const bool still = !b.applied_kinematic && !b.pushed && (settled || held);
    if (!still) {
        b.resting = false;
        return;
    }
    if (!b.resting) {
        b.resting = true;
        b.rest_on_wheels = on_wheels;
        b.ground_seen.valid = false;
        b.rest_suspension.clear();
        if (on_wheels)
            for (const WheelRec* w : b.vehicle->wheels) b.rest_suspension.push_back(w->suspension_length);
    }
    rb.velocity_ = rb.angular_velocity_ = vec3(0.0f);
    b.body->setLinearVelocity(btVector3(0, 0, 0));
    b.body->setAngularVelocity(btVector3(0, 0, 0));
}

namespace {

// What a wheel's ground probe depends on besides the world: where it starts, which way it
// looks, how far (Bullet's rayCast: rest length plus radius), and the travel it is clamped to.
std::array<float, 9> wheel_ray(const btWheelInfo& wi) {
    const btVector3& p = wi.m_raycastInfo.m_hardPointWS;
    const btVector3& d = wi.m_raycastInfo.m_wheelDirectionWS;
    return {float(p.x()), float(p.y()), float(p.z()), float(d.x()), float(d.y()), float(d.z()),
            float(wi.m_suspensionRestLength1), float(wi.m_wheelsRadius), float(wi.m_maxSuspensionTravelCm)};
}

// Whether bounds may meet a wheel's probe: the probe's own box against them.
bool may_meet(const btDbvtVolume& v, const std::array<float, 9>& r) {
    const btVector3 from(r[0], r[1], r[2]);
    const btVector3 to = from + btVector3(r[3], r[4], r[5]) * (r[6] + r[7]);
    btVector3 lo = from, hi = from;
    lo.setMin(to);
    hi.setMax(to);
    return Intersect(v, btDbvtVolume::FromMM(lo, hi));
}

}  // namespace

// Whether the wheels of a resting body would find what its last look found: nothing without
// a body was added, moved or taken away since, the wheels cast the same rays, and no other
// body's broadphase bounds (which the world's ray test goes by) reach any of those rays.
bool PhysicsWorld::Impl::Forces::ground_as_seen(const Impl& w, const BodyRec& b, const btRaycastVehicle& v) {
    const BodyRec::GroundSeen& seen = b.ground_seen;
    if (!seen.valid || seen.fixed_changes != w.fixed_changes || seen.rays.size() != size_t(v.getNumWheels()))
        return false;
    if (b.body->getLinearVelocity() != seen.velocity || b.body->getAngularVelocity() != seen.spin) return false;
    for (int i = 0; i < v.getNumWheels(); ++i)
        if (wheel_ray(v.getWheelInfo(i)) != seen.rays[size_t(i)]) return false;
    for (const auto& up : w.bodies) {
        const BodyRec& o = *up;
        if (&o == &b || !o.in_world || !o.body) continue;
        const auto* proxy = static_cast<const btDbvtProxy*>(o.body->getBroadphaseHandle());
        if (!proxy || !proxy->leaf) return false;
        for (const auto& r : seen.rays)
            if (may_meet(proxy->leaf->volume, r)) return false;
    }
    return true;
}

// Inside the step, for a resting body: it keeps resting while what holds it up is still
// there. Its wheels look for the ground and must find it where it was; a body resting on
// contacts must still touch something. A parked car looks again only once something may
// have changed under it: each look is a ray through the whole world per wheel, every step.
bool PhysicsWorld::Impl::Forces::still_resting(Impl& w, BodyRec& b) {
    if (!b.in_world) return false;
    if (!b.rest_on_wheels) return b.in_contact;
    if (!b.vehicle) return false;
    btRaycastVehicle& v = *b.vehicle->vehicle;
    const int n = v.getNumWheels();
    if (b.rest_suspension.size() != size_t(n)) return false;
    for (int i = 0; i < n; ++i) v.updateWheelTransform(i, false);
    BodyRec::GroundSeen& seen = b.ground_seen;
    std::vector<const btCollisionObject*>& hits = b.vehicle->raycaster->hits;
    if (ground_as_seen(w, b, v)) {
        // What the probes would leave: placing the wheels cleared their contact.
        for (int i = 0; i < n; ++i) {
            btWheelInfo& wi = v.getWheelInfo(i);
            const BodyRec::GroundSeen::Found& f = seen.found[size_t(i)];
            wi.m_raycastInfo = f.info;
            wi.m_suspensionRelativeVelocity = f.relative_velocity;
            wi.m_clippedInvContactDotSuspension = f.clipped_inverse;
        }
        hits.insert(hits.end(), seen.hits.begin(), seen.hits.end());
        return true;
    }
    seen.valid = false;
    const size_t first = hits.size();
    for (int i = 0; i < n; ++i) {
        btWheelInfo& wi = v.getWheelInfo(i);
        v.rayCast(wi);
        if (!wi.m_raycastInfo.m_isInContact ||
            std::fabs(float(wi.m_raycastInfo.m_suspensionLength) - b.rest_suspension[size_t(i)]) > kRestGroundShift)
            return false;
    }
    // Standing on bodies or characters, it looks every step; they move without a count.
    seen.hits.assign(hits.begin() + std::ptrdiff_t(first), hits.end());
    for (const btCollisionObject* h : seen.hits) {
        const auto* tag = h ? static_cast<const ObjTag*>(h->getUserPointer()) : nullptr;
        if (!tag || tag->type != ObjTag::Static) return true;
    }
    seen.rays.clear();
    seen.found.clear();
    for (int i = 0; i < n; ++i) {
        const btWheelInfo& wi = v.getWheelInfo(i);
        seen.rays.push_back(wheel_ray(wi));
        seen.found.push_back({wi.m_raycastInfo, wi.m_suspensionRelativeVelocity, wi.m_clippedInvContactDotSuspension});
    }
    seen.velocity = b.body->getLinearVelocity();
    seen.spin = b.body->getAngularVelocity();
    seen.fixed_changes = w.fixed_changes;
    seen.valid = true;
    return true;
}

}  // namespace engine
