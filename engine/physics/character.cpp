// The character room of the physics world: a character controller's capsule swept through
// the world, stepping out of overlaps, climbing steps and sliding along what it meets.
#include "engine/physics/character.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/world_impl.h"

namespace engine::physics_detail {

namespace {

struct SweepHit {
    bool hit = false;
    // Share of the path covered before the hit; 1 when nothing is met.
    float fraction = 1;
    vec3 normal{0.0f};
};

// Casts the upright capsule along a straight path and returns the nearest surface that faces the
// motion. The object in `r` serves only to leave the capsule itself out; where it stands doesn't
// matter.
SweepHit sweep(btCollisionWorld& world, const ColliderRec& r, const vec3& from, const vec3& to) {
    SweepHit out;
    // A path this short has no usable direction to normalise.
    if (glm::length(to - from) < 1e-7f) return out;
    struct Callback : btCollisionWorld::ClosestConvexResultCallback {
        const btCollisionObject* self;
        btVector3 dir;
        Callback(const btVector3& a, const btVector3& b, const btCollisionObject* s)
            : ClosestConvexResultCallback(a, b), self(s), dir((b - a).normalized()) {
            m_collisionFilterGroup = -1;
            m_collisionFilterMask = -1;
        }
        // Replaces Bullet's group test. kMaskCharacter lacks kStatic, yet the sweep has to stop at
        // static walls, so anything solid counts here.
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (o == self || !o->hasContactResponse()) return false;
            auto* t = static_cast<const ObjTag*>(o->getUserPointer());
            if (t && t->collider && dead(t->collider->comp)) return false;
            return true;
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& res, bool normal_in_world) override {
            const btVector3 n = normal_in_world
                                    ? res.m_hitNormalLocal
                                    : res.m_hitCollisionObject->getWorldTransform().getBasis() * res.m_hitNormalLocal;
            // Lets a capsule move along a surface it already touches: going (1, 0, 0) over ground
            // with normal (0, 1, 0) gives a dot of 0, so the ground is passed over and doesn't
            // block the move.
            if (n.dot(dir) > -1e-4f) return 1;  // leaving or grazing the surface
            return ClosestConvexResultCallback::addSingleResult(res, normal_in_world);
        }
    } cb(to_bt(from), to_bt(to), r.object.get());
    const btTransform a(btQuaternion::getIdentity(), to_bt(from));
    const btTransform b(btQuaternion::getIdentity(), to_bt(to));
    world.convexSweepTest(static_cast<const btConvexShape*>(r.shape.get()), a, b, cb, 0);
    if (cb.hasHit()) {
        out.hit = true;
        out.fraction = float(cb.m_closestHitFraction);
        out.normal = glm::normalize(to_glm(cb.m_hitNormalWorld));
    }
    return out;
}

// Steps the capsule out of whatever it overlaps (something moved into it).
vec3 recover(btCollisionWorld& world, ColliderRec& r, vec3 pos) {
    struct Callback : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* self;
        btVector3 push{0, 0, 0};
        // Distances are negative in an overlap, so starting at 0 ignores mere nearness and leaves
        // the deepest overlap at the end.
        btScalar depth = 0;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            return o != self && o->hasContactResponse();
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
            const btScalar d = cp.getDistance();
            if (d < depth) {
                depth = d;
                // The normal points from B to A; move ourselves away from the other.
                push = (w0->getCollisionObject() == self ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB) * -d;
            }
            return 0;
        }
    };
    // Each round undoes only the deepest overlap and tests again from the new place, since leaving
    // one wall may uncover another, as in a corner. Four rounds bound the cost; some overlap may
    // remain after them.
    for (int k = 0; k < 4; ++k) {
        // contactTest reads the pose from the object, so it has to follow `pos` every round.
        r.object->setWorldTransform(btTransform(btQuaternion::getIdentity(), to_bt(pos)));
        Callback cb;
        cb.self = r.object.get();
        world.contactTest(r.object.get(), cb);
        if (cb.depth > -1e-4f) break;
        pos += to_glm(cb.push);
    }
    return pos;
}

}  // namespace

CollisionFlags sweep_character(btCollisionWorld& world, ColliderRec& r, const CharacterController& cc, const vec3& d,
                               vec3& pos) {
    pos = recover(world, r, pos);
    const float skin = std::max(0.001f, cc.skin_width);
    // Compared with the y of a unit normal: a limit of 45 gives about 0.707, so a 30 degree slope
    // (0.866) is ground and a 60 degree one (0.5) is a side.
    const float walk_cos = std::cos(std::clamp(cc.slope_limit, 0.0f, 90.0f) * kDeg2Rad);
    CollisionFlags flags = CollisionFlags::None;
    auto walkable = [&](const vec3& n) { return n.y >= walk_cos - 1e-4f; };
    auto classify = [&](const vec3& n) {
        if (walkable(n)) return CollisionFlags::Below;
        if (n.y <= -0.5f) return CollisionFlags::Above;
        return CollisionFlags::Sides;
    };
    // Moves along `move`, sliding along what it meets; returns the distance made.
    auto slide = [&](vec3 move, int iterations, bool horizontal, bool stop_on_ground) {
        for (int k = 0; k < iterations; ++k) {
            const float len = glm::length(move);
            if (len < 1e-6f) break;
            const vec3 dir = move / len;
            const SweepHit h = sweep(world, r, pos, pos + move);
            if (!h.hit) {
                pos += move;
                break;
            }
            // Stops short by the skin: a move of 1 that hits at 0.5 with a skin of 0.02 makes 0.48
            // and leaves 0.52 to slide. The floor of 0 keeps a capsule already inside the skin
            // from moving backwards.
            const float made = std::max(0.0f, h.fraction * len - skin);
            pos += dir * made;
            flags = flags | classify(h.normal);
            // Keeps the capsule from creeping downhill when the downward move lands on a slope it
            // can stand on; steeper ground still lets it slide.
            if (stop_on_ground && walkable(h.normal)) break;
            vec3 n = h.normal;
            if (horizontal && !walkable(n)) {
                // Walls and steep slopes: slide along them without climbing.
                n.y = 0;
                const float l = glm::length(n);
                if (l < 1e-6f) break;
                n /= l;
            }
            vec3 rest = dir * (len - made);
            // Removes the part of the remaining move that goes into the surface, leaving the part
            // along it for the next pass.
            rest -= n * glm::dot(rest, n);
            move = rest;
        }
    };
    const vec3 horizontal(d.x, 0, d.z);
    const bool walking = glm::length(horizontal) > 1e-6f;
    // Without horizontal motion there is no step to climb, so a capsule that stands or jumps
    // straight up isn't lifted by it.
    const float step = walking ? std::max(0.0f, cc.step_offset) : 0.0f;
    const float rise = step + std::max(0.0f, d.y);
    // Up: the climb of a step, plus any upward part of the move.
    float gained = 0;
    if (rise > 0) {
        const float y0 = pos.y;
        const SweepHit h = sweep(world, r, pos, pos + vec3(0, rise, 0));
        if (h.hit) {
            pos.y += std::max(0.0f, h.fraction * rise - skin);
            // Reports a ceiling only if it cuts the requested rise short. A low ceiling that
            // merely limits the step lift goes unreported.
            if (pos.y - y0 < d.y) flags = flags | CollisionFlags::Above;
        } else {
            pos.y += rise;
        }
        gained = pos.y - y0;
    }
    slide(horizontal, 4, true, false);
    // Down: back off the step, plus any downward part of the move.
    const float down = d.y > 0 ? std::max(0.0f, gained - d.y) : gained - d.y;
    if (down > 0) slide(vec3(0, -down, 0), 3, false, true);

    r.object->setWorldTransform(btTransform(btQuaternion::getIdentity(), to_bt(pos)));
    world.updateSingleAabb(r.object.get());
    return flags;
}

}  // namespace engine::physics_detail

namespace engine {

using namespace physics_detail;

CollisionFlags PhysicsWorld::Impl::move_character(CharacterController& cc, const vec3& d) {
    // Brings pending changes of colliders and transforms into the world first, so the sweep meets
    // things where they are now.
    sync_structure();
    sync_poses();
    Transform& t = cc.transform();
    ColliderRec* r = cc.rec_;
    const vec3 start_obj = t.position();
    // With no capsule in the world there is nothing to sweep, so the move is made unhindered.
    if (!r || !r->object || !r->shape) {
        t.set_position(start_obj + d);
        return CollisionFlags::None;
    }
    // The sweep works on the capsule's centre, the transform on the object's origin. The offset is
    // scaled but not rotated, as the capsule stays upright.
    const vec3 off = cc.center * t.lossy_scale();
    vec3 pos = start_obj + off;
    const CollisionFlags flags = sweep_character(world, *r, cc, d, pos);
    // Ground remembered for resting bodies in `ground_seen` carries this count, so a moved capsule
    // makes it out of date.
    ++fixed_changes;
    t.set_position(pos - off);
    // Marks the new position as already known, so the next sync doesn't take it for a move from
    // outside.
    r->version = t.version();
    const double dt = engine::time().delta;
    // Uses the distance really covered, stepping out of overlaps included; a frame with no time
    // gives zero instead of a division by zero.
    cc.velocity_ = dt > 0 ? (t.position() - start_obj) / float(dt) : vec3(0.0f);
    cc.flags_ = flags;
    return flags;
}

CollisionFlags PhysicsWorld::move_character(CharacterController& cc, const vec3& displacement) {
    return impl_->move_character(cc, displacement);
}

}  // namespace engine
