// Private to engine/physics: what the physics world is made of. Nothing outside this
// folder includes it. The world's rooms, a file each (most with a header of that name):
//
//   physics_world.cpp  the world: the step, bringing Bullet up to date (sync), write-back
//   bodies.cpp         Bullet objects for components: statics, characters, bodies, triggers
//   shapes.cpp         collision shapes built from colliders, and their poses
//   forces.cpp         pushes into Bullet, the drag model, exact free flight, rest and waking
//   wheels.cpp         the raycast vehicle under a body's wheel colliders
//   contacts.cpp       touching pairs and the trigger / collision hooks to both objects
//   queries.cpp        ray casts (and the exact box test the wheels share)
//   character.cpp      the character controller's capsule sweep
//
// bullet_internal.h holds the records (BodyRec, ColliderRec, WheelRec) they all share.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/bullet_internal.h"
#include "engine/physics/contacts.h"
#include "engine/physics/physics_world.h"

namespace engine {

struct PhysicsWorld::Impl {
    // Bullet's pools hold 4096 contact manifolds and pair algorithms up front (4.4 MB, all of
    // it touched); our levels keep far fewer pairs in touch at once, and past the pool Bullet
    // allocates each further one on its own.
    static btDefaultCollisionConstructionInfo pool_sizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 256;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
        return info;
    }
    btDefaultCollisionConfiguration config{pool_sizes()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    physics_detail::PairFilter filter;

    std::vector<std::unique_ptr<physics_detail::BodyRec>> bodies;
    std::vector<std::unique_ptr<physics_detail::ColliderRec>> colliders;
    // Removed colliders leave `colliders` together, in one pass before the list is next walked,
    // so removing many (a level unloading) costs a pass, not a pass each; the order of the
    // rest, which the world's pairs follow, stays.
    size_t removed_colliders = 0;
    void sweep_removed_colliders() {
        if (!removed_colliders) return;
        std::erase_if(colliders, [](const std::unique_ptr<physics_detail::ColliderRec>& x) { return x->removed; });
        removed_colliders = 0;
    }
    std::vector<std::unique_ptr<physics_detail::WheelRec>> wheels;
    bool dirty = true;
    // Counts every add, move and removal of what has no body (statics, characters) and can be
    // stood on: while it stands, a resting car's wheels would find what they found
    // (Forces::still_resting). Triggers are never stood on; a ring may spin every frame.
    unsigned long long fixed_changes = 0;
    void fixed_changed(const btCollisionObject& o) {
        if (o.hasContactResponse()) ++fixed_changes;
    }
    std::uint64_t next_id = 1;
    long long steps = 0;
    vec3 gravity{0.0f, -9.81f, 0.0f};

    physics_detail::Contacts contacts;

    Impl();
    ~Impl();
    void clear_all();

    // --- bodies.cpp: statics and characters
    void attach_static(physics_detail::ColliderRec& r);
    void detach_collider(physics_detail::ColliderRec& r);

    // --- bodies.cpp: bodies
    void detach_body(physics_detail::BodyRec& b);
    btTransform body_pose(const physics_detail::BodyRec& b) const;
    void apply_factors(physics_detail::BodyRec& b);
    void apply_gravity(physics_detail::BodyRec& b);
    void apply_mass(physics_detail::BodyRec& b);
    void rebuild_body(physics_detail::BodyRec& b);
    void teleport_body(physics_detail::BodyRec& b);
    void place_triggers(physics_detail::BodyRec& b, const btTransform& tf, bool update_aabb);

    // --- physics_world.cpp: bringing the world up to date, the step
    void sync_structure();
    void sync_poses();
    void step(float dt);
    void write_back(float dt);

    // --- forces.h: nested, as it reads the pushes a Rigidbody keeps private
    struct Forces;

    // --- character.cpp
    CollisionFlags move_character(CharacterController& cc, const vec3& d);
};

}  // namespace engine
