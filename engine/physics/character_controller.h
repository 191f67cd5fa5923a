// CharacterController: a capsule moved by displacements, sliding along what it meets.
//
//   auto flags = cc.move(velocity * dt);   // moves at once; Below when it stands on ground
//   cc.is_grounded()                        // the last move ended on ground
//
// The capsule (radius, height with caps, center in the object's axes) collides with static
// and moving solid colliders, climbs steps up to step_offset and walks slopes up to
// slope_limit degrees; steeper ground counts as a side. Triggers are passed through and
// report to it (it counts as a rigid body for trigger contacts). Rigid bodies meet it as a
// kinematic capsule: it stops at them and pushes back what moves into it (a move first
// steps out of any overlap). It ignores rotation: the capsule stays upright.
#pragma once

#include "engine/physics/collider.h"

namespace engine {

enum class CollisionFlags : unsigned { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<unsigned>(a) & static_cast<unsigned>(b));
}
constexpr bool any(CollisionFlags f) { return static_cast<unsigned>(f) != 0; }

class CharacterController : public Collider {
public:
    CharacterController() : Collider(ColliderKind::Character) {}

    // Scene fields (same names); `center` is the Collider's.
    float radius = 0.5f;
    float height = 2.0f;
    float slope_limit = 45;   // degrees
    float step_offset = 0.3f;
    float skin_width = 0.02f; // gap kept to surfaces

    // Moves by `displacement` (world units) with collisions; the transform follows at once.
    CollisionFlags move(const vec3& displacement);
    bool is_grounded() const { return any(flags_ & CollisionFlags::Below); }
    CollisionFlags collision_flags() const { return flags_; }
    // Displacement actually made by the last move, divided by the frame's delta.
    vec3 velocity() const { return velocity_; }

private:
    friend class PhysicsWorld;
    CollisionFlags flags_ = CollisionFlags::None;
    vec3 velocity_{0.0f};
};

}  // namespace engine
