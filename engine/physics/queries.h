// Private to engine/physics: ray casts against the Bullet world.
#pragma once

#include <optional>
#include <vector>

#include "engine/physics/bullet_internal.h"
#include "engine/physics/physics_world.h"

namespace engine::physics_detail {

// Bullet's ray test against a convex shape converges to a tolerance that grows with the
// shape's size; a hit on a box (alone or a compound's child `part`) is made exact here.
void refine_box_hit(const btCollisionObject* obj, int part, const btVector3& from, const btVector3& to,
                    btScalar& fraction, btVector3& normal_world);
// The world's ray test, plain boxes met by the exact slab test from the start.
void ray_test(btCollisionWorld& world, const btVector3& from, const btVector3& to,
              btCollisionWorld::RayResultCallback& cb);

// The ray casts behind PhysicsWorld::raycast and raycast_all, on the world as it stands.
std::optional<RaycastHit> ray_nearest(btCollisionWorld& world, const vec3& origin, const vec3& direction,
                                      float max_distance, LayerMask mask, QueryTriggers triggers);
std::vector<RaycastHit> ray_all(btCollisionWorld& world, const vec3& origin, const vec3& direction,
                                float max_distance, LayerMask mask, QueryTriggers triggers);

}  // namespace engine::physics_detail
