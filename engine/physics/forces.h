// Private to engine/physics: the forces room. Nested in the world's Impl because it reads
// and clears the pushes a Rigidbody keeps private.
#pragma once

#include "engine/physics/world_impl.h"

namespace engine {

struct PhysicsWorld::Impl::Forces {
    // Before the step, for a body moved by forces: the gathered pushes go to Bullet, and
    // a resting body wakes if anything moves it.
    static void push(physics_detail::BodyRec& b, float dt, const vec3& gravity);
    // Bullet's internal tick callback: the wheels push, then forces and drag go into the
    // velocities; resting bodies are held still.
    static void pre_tick(btDynamicsWorld* w, btScalar dt);
    // After the step: the free-flight correction of the body's pose `tf`.
    static void free_flight(physics_detail::BodyRec& b, btTransform& tf, float dt);
    // After the step: the body comes to rest, or stays resting, or does not.
    static void update_rest(physics_detail::BodyRec& b);

private:
    static bool still_resting(Impl& w, physics_detail::BodyRec& b);
    static bool ground_as_seen(const Impl& w, const physics_detail::BodyRec& b, const btRaycastVehicle& v);
};

}  // namespace engine
