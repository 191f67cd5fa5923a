// Private to engine/physics: the character controller's capsule moved through the world.
#pragma once

#include "engine/physics/bullet_internal.h"

namespace engine::physics_detail {

// Moves the capsule whose centre is at `pos` by `d`: first out of whatever it overlaps,
// up by a step, along the ground sliding on walls, then down onto the ground. `pos` ends
// where the capsule stops (its collision object is placed there); returns what it met.
CollisionFlags sweep_character(btCollisionWorld& world, ColliderRec& r, const CharacterController& cc, const vec3& d,
                               vec3& pos);

}  // namespace engine::physics_detail
