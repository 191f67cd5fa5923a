// The queries room of the physics world: ray casts, with boxes met by an exact slab test
// (the wheels' ground probe uses the same ray test).
#include "engine/physics/queries.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/world_impl.h"

namespace engine::physics_detail {

namespace {

constexpr float kMaxRayLength = 1e5f;

// Where a ray from `from` to `to` enters a box (half extents `half`, pose `tf`): the fraction
// along the ray and the world normal of the face. False when it misses, or starts inside.
bool slab_hit(const btTransform& tf, const btVector3& half, const btVector3& from, const btVector3& to,
              btScalar& fraction, btVector3& normal_world) {
    const btTransform inv = tf.inverse();
    const btVector3 a = inv(from);
    const btVector3 d = inv(to) - a;
    btScalar enter = -1, leave = 2;
    int axis = -1;
    btScalar sign = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (a[i] < -half[i] || a[i] > half[i]) return false;
            continue;
        }
        btScalar t0 = (-half[i] - a[i]) / d[i];
        btScalar t1 = (half[i] - a[i]) / d[i];
        btScalar s = -1;
        if (t0 > t1) std::swap(t0, t1), s = 1;
        if (t0 > enter) enter = t0, axis = i, sign = s;
        leave = std::min(leave, t1);
    }
    if (axis < 0 || enter < 0 || enter > leave || enter > 1) return false;  // inside, or no clean hit
    btVector3 n(0, 0, 0);
    n[axis] = sign;
    fraction = enter;
    normal_world = tf.getBasis() * n;
    return true;
}

// Where a ray from `from` to `to` crosses a plane: the ray's ends must lie on either side of
// it (one lying on it is no crossing). The normal faces the side the ray comes from.
bool plane_hit(const btTransform& tf, const btStaticPlaneShape& plane, const btVector3& from, const btVector3& to,
               btScalar& fraction, btVector3& normal_world) {
    const btVector3 n = tf.getBasis() * plane.getPlaneNormal();
    const btScalar c = plane.getPlaneConstant() + n.dot(tf.getOrigin());
    const btScalar a = n.dot(from) - c;
    const btScalar b = n.dot(to) - c;
    if (a * b >= 0) return false;
    fraction = a / (a - b);
    normal_world = a > 0 ? n : -n;
    return true;
}

}  // namespace

// Bullet's ray test against a convex shape converges to a tolerance that grows with the
// shape's size: against a large ground box it is off by centimetres, enough to make a
// car's suspension chatter. Boxes (the usual ground) get an exact slab test instead.
void refine_box_hit(const btCollisionObject* obj, int part, const btVector3& from, const btVector3& to,
                    btScalar& fraction, btVector3& normal_world) {
    const btCollisionShape* shape = obj->getCollisionShape();
    btTransform tf = obj->getWorldTransform();
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
        auto* compound = static_cast<const btCompoundShape*>(shape);
        if (part < 0 || part >= compound->getNumChildShapes()) return;
        tf = tf * compound->getChildTransform(part);
        shape = compound->getChildShape(part);
    }
    if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE) return;
    slab_hit(tf, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), from, to, fraction, normal_world);
}

// The world's ray test, except that a plain box is met by the exact slab test from the
// start: against a box thousands of metres wide (a level's ground) Bullet's convex ray cast
// can miss a short ray altogether, and a wheel would find no ground to stand on.
void ray_test(btCollisionWorld& world, const btVector3& from, const btVector3& to,
              btCollisionWorld::RayResultCallback& cb) {
    struct Walk : btBroadphaseRayCallback {
        btCollisionWorld::RayResultCallback& cb;
        btVector3 from, to;
        btTransform from_tf, to_tf;
        Walk(btCollisionWorld::RayResultCallback& c, const btVector3& a, const btVector3& b)
            : cb(c), from(a), to(b), from_tf(btQuaternion::getIdentity(), a), to_tf(btQuaternion::getIdentity(), b) {
            const btVector3 dir = (b - a).normalized();
            for (int i = 0; i < 3; ++i) {
                m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
                m_signs[i] = m_rayDirectionInverse[i] < 0;
            }
            m_lambda_max = dir.dot(b - a);
        }
        bool process(const btBroadphaseProxy* proxy) override {
            if (cb.m_closestHitFraction == 0) return false;
            auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (!cb.needsCollision(obj->getBroadphaseHandle())) return true;
            const btCollisionShape* shape = obj->getCollisionShape();
            btScalar f = 1;
            btVector3 n;
            bool hit = false;
            switch (shape->getShapeType()) {
                case BOX_SHAPE_PROXYTYPE:
                    hit = slab_hit(obj->getWorldTransform(),
                                   static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), from, to, f, n);
                    break;
                case STATIC_PLANE_PROXYTYPE:
                    // Bullet meets a ray with a plane through two triangles as large as the
                    // ray; the plane's own equation gives the same point for less.
                    hit = plane_hit(obj->getWorldTransform(), *static_cast<const btStaticPlaneShape*>(shape), from,
                                    to, f, n);
                    break;
                default:
                    btCollisionWorld::rayTestSingle(from_tf, to_tf, obj, shape, obj->getWorldTransform(), cb);
                    return true;
            }
            if (hit && f <= cb.m_closestHitFraction) {
                btCollisionWorld::LocalRayResult r(obj, nullptr, n, f);
                cb.addSingleResult(r, true);
            }
            return true;
        }
    } walk(cb, from, to);
    world.getBroadphase()->rayTest(from, to, walk);
}

namespace {

struct RayCallback : btCollisionWorld::RayResultCallback {
    LayerMask mask;
    bool triggers;
    bool all;
    btVector3 from, to;
    std::vector<RaycastHit> hits;
    RaycastHit best;

    bool accept(const ColliderRec* c) const {
        if (!c || dead(c->comp)) return false;
        if (!mask.contains(c->comp->layer())) return false;
        return triggers || !c->comp->is_trigger;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        auto* t = static_cast<const ObjTag*>(o->getUserPointer());
        if (!t) return false;
        if (t->type == ObjTag::Body && !t->collider) return true;  // checked per child
        return accept(t->collider);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
        auto* t = static_cast<const ObjTag*>(r.m_collisionObject->getUserPointer());
        const int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        const ColliderRec* c = collider_of(t, part);
        if (!accept(c)) return m_closestHitFraction;
        btVector3 n = normal_in_world ? r.m_hitNormalLocal
                                      : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        refine_box_hit(r.m_collisionObject, part, from, to, r.m_hitFraction, n);
        RaycastHit h;
        h.point = to_glm(from.lerp(to, r.m_hitFraction));
        h.normal = to_glm(n.normalized());
        h.distance = float((to - from).length() * r.m_hitFraction);
        h.collider = c->comp;
        h.rigidbody = c->body ? c->body->comp : nullptr;
        if (all) {
            hits.push_back(h);
            m_collisionObject = r.m_collisionObject;
            return m_closestHitFraction;
        }
        if (r.m_hitFraction <= m_closestHitFraction) {
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = r.m_collisionObject;
            best = h;
        }
        return m_closestHitFraction;
    }
};

bool ray(btCollisionWorld& world, RayCallback& cb, const vec3& origin, const vec3& direction, float max_distance,
         LayerMask mask, QueryTriggers q) {
    const float len = glm::length(direction);
    if (!(len > 1e-12f) || !(max_distance > 0) || std::isnan(max_distance)) return false;
    const float dist = std::min(max_distance, kMaxRayLength);
    cb.mask = mask;
    cb.triggers = q == QueryTriggers::Collide || (q == QueryTriggers::UseGlobal && physics_settings().queries_hit_triggers);
    cb.from = to_bt(origin);
    cb.to = to_bt(origin + direction / len * dist);
    cb.m_collisionFilterGroup = -1;
    cb.m_collisionFilterMask = -1;
    ray_test(world, cb.from, cb.to, cb);
    return true;
}

}  // namespace

std::optional<RaycastHit> ray_nearest(btCollisionWorld& world, const vec3& origin, const vec3& direction,
                                      float max_distance, LayerMask mask, QueryTriggers triggers) {
    RayCallback cb;
    cb.all = false;
    if (!ray(world, cb, origin, direction, max_distance, mask, triggers) || !cb.hasHit()) return std::nullopt;
    return cb.best;
}

std::vector<RaycastHit> ray_all(btCollisionWorld& world, const vec3& origin, const vec3& direction,
                                float max_distance, LayerMask mask, QueryTriggers triggers) {
    RayCallback cb;
    cb.all = true;
    if (!ray(world, cb, origin, direction, max_distance, mask, triggers)) return {};
    std::stable_sort(cb.hits.begin(), cb.hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return cb.hits;
}

}  // namespace engine::physics_detail

namespace engine {

using namespace physics_detail;

std::optional<RaycastHit> PhysicsWorld::raycast(const vec3& origin, const vec3& direction, float max_distance,
                                                LayerMask mask, QueryTriggers triggers) {
    sync();
    return ray_nearest(impl_->world, origin, direction, max_distance, mask, triggers);
}

std::vector<RaycastHit> PhysicsWorld::raycast_all(const vec3& origin, const vec3& direction, float max_distance,
                                                  LayerMask mask, QueryTriggers triggers) {
    sync();
    return ray_all(impl_->world, origin, direction, max_distance, mask, triggers);
}

std::optional<RaycastHit> raycast(const vec3& origin, const vec3& direction, float max_distance, LayerMask mask,
                                  QueryTriggers triggers) {
    if (!Engine::exists()) return std::nullopt;
    PhysicsWorld* w = engine().find_subsystem<PhysicsWorld>();
    if (!w) return std::nullopt;
    return w->raycast(origin, direction, max_distance, mask, triggers);
}

std::vector<RaycastHit> raycast_all(const vec3& origin, const vec3& direction, float max_distance, LayerMask mask,
                                    QueryTriggers triggers) {
    if (!Engine::exists()) return {};
    PhysicsWorld* w = engine().find_subsystem<PhysicsWorld>();
    if (!w) return {};
    return w->raycast_all(origin, direction, max_distance, mask, triggers);
}

}  // namespace engine
