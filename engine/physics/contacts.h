// Private to engine/physics: who touches whom after each step, and the contact hooks.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/bullet_internal.h"

namespace engine::physics_detail {

// Never lets two of one body's own colliders meet.
class PairFilter : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        auto* t0 = static_cast<const ObjTag*>(o0->getUserPointer());
        auto* t1 = static_cast<const ObjTag*>(o1->getUserPointer());
        return !(t0 && t1 && t0->body && t0->body == t1->body);
    }
};

class Contacts {
public:
    // After the step: the pairs of colliders touching now, from Bullet's manifolds, one per
    // pair of colliders, sorted by their ids; marks the bodies touching something solid.
    void find_touching(btCollisionDispatcher& dispatcher, const std::vector<std::unique_ptr<BodyRec>>& bodies);
    // Then, against the last step's pairs: exits, enters (each followed by its first stay)
    // and stays, sent to both colliders' objects.
    void dispatch();

private:
    // Touching pairs of the last step, sorted by (a, b) collider ids.
    struct Pair {
        std::uint64_t a = 0, b = 0;
        Ref<Collider> ca, cb;
        Ref<GameObject> body_a, body_b;  // the rigid bodies' objects when the colliders ride on one
        bool trigger = false;
    };
    std::vector<Pair> pairs;

    struct Touch {
        std::uint64_t a, b;
        ColliderRec* ra;
        ColliderRec* rb;
        bool trigger;
        const btPersistentManifold* manifold;
        bool a_is_body0;
    };
    std::vector<Touch> touching;
};

}  // namespace engine::physics_detail
