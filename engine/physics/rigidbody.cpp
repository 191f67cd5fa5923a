/*
 * Keeps a body's velocities, pending forces and kinematic move targets on the component, and
 * registers the body with the physics world while it is enabled. Forces and accelerations add up
 * in separate sums, while impulses and velocity changes alter the stored velocity at once.
 * Velocity writes here pass through per-axis masks built from the constraints, so a frozen axis
 * stays at zero. Pose is not stored here: it is read from and written to the transform.
 */
#include "engine/physics/rigidbody.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics_world.h"

namespace engine {

namespace {

struct ConstraintName {
    const char* name;
    RigidbodyConstraints value;
};
constexpr ConstraintName kConstraintNames[] = {
    {"None", RigidbodyConstraints::None},
    {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
    {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
    {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
    {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
    {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
    {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
    {"FreezePosition", RigidbodyConstraints::FreezePosition},
    {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
    {"FreezeAll", RigidbodyConstraints::FreezeAll},
};

// One factor per world axis, 0 where frozen and 1 where free, to be multiplied into a velocity.
// Freezing Y gives (1, 0, 1), so (3, 5, 2) becomes (3, 0, 2).
vec3 linear_mask(RigidbodyConstraints c) {
    return {has(c, RigidbodyConstraints::FreezePositionX) ? 0.0f : 1.0f,
            has(c, RigidbodyConstraints::FreezePositionY) ? 0.0f : 1.0f,
            has(c, RigidbodyConstraints::FreezePositionZ) ? 0.0f : 1.0f};
}
vec3 angular_mask(RigidbodyConstraints c) {
    return {has(c, RigidbodyConstraints::FreezeRotationX) ? 0.0f : 1.0f,
            has(c, RigidbodyConstraints::FreezeRotationY) ? 0.0f : 1.0f,
            has(c, RigidbodyConstraints::FreezeRotationZ) ? 0.0f : 1.0f};
}

// Looks the world up without creating it, so disabling or destroying a body during shutdown
// neither needs a live engine nor brings a new world into being.
PhysicsWorld* world_if_any() { return Engine::exists() ? engine().find_subsystem<PhysicsWorld>() : nullptr; }

}  // namespace

// Names must match exactly, case included; an unknown name gives nullopt, which differs from the
// valid value None.
std::optional<RigidbodyConstraints> constraints_from_name(std::string_view name) {
    for (const auto& n : kConstraintNames)
        if (name == n.name) return n.value;
    return std::nullopt;
}

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
    if (rec_)
        if (PhysicsWorld* w = world_if_any()) w->remove(*this);
}

void Rigidbody::on_enable() { engine().subsystem<PhysicsWorld>().add(*this); }

void Rigidbody::on_disable() {
    if (PhysicsWorld* w = world_if_any()) w->remove(*this);
}

void Rigidbody::set_constraints(RigidbodyConstraints c) {
    // Bits outside FreezeAll are dropped. Motion on newly frozen axes is then zeroed at once, and
    // lifting the constraint later does not bring it back.
    constraints_ = c & RigidbodyConstraints::FreezeAll;
    velocity_ *= linear_mask(constraints_);
    angular_velocity_ *= angular_mask(constraints_);
}

void Rigidbody::set_velocity(const vec3& v) { velocity_ = v * linear_mask(constraints_); }

void Rigidbody::set_angular_velocity(const vec3& w) { angular_velocity_ = w * angular_mask(constraints_); }

vec3 Rigidbody::point_velocity(const vec3& world_point) const {
    return velocity_ + glm::cross(angular_velocity_, world_point - position());
}

void Rigidbody::add_force(const vec3& f, ForceMode mode) {
    if (is_kinematic) return;
    switch (mode) {
        case ForceMode::Force: force_ += f; break;
        case ForceMode::Acceleration: acceleration_ += f; break;
        // The floor on mass keeps a zero mass from dividing by zero. With mass 2, an impulse of
        // (6, 0, 0) adds 3 to the x velocity.
        case ForceMode::Impulse: velocity_ += f / std::max(mass, 1e-7f) * linear_mask(constraints_); break;
        case ForceMode::VelocityChange: velocity_ += f * linear_mask(constraints_); break;
    }
}

// The rotation is applied at the time of the call, so a summed force keeps its world direction
// even if the body turns afterwards.
void Rigidbody::add_relative_force(const vec3& f, ForceMode mode) { add_force(rotation() * f, mode); }

void Rigidbody::add_torque(const vec3& t, ForceMode mode) {
    if (is_kinematic) return;
    switch (mode) {
        case ForceMode::Force: torque_ += t; break;
        case ForceMode::Acceleration: angular_acceleration_ += t; break;
        case ForceMode::Impulse:
            // The mask comes after the inertia product, because a torque about one world axis can
            // produce spin about the others, frozen ones included.
            angular_velocity_ += engine().subsystem<PhysicsWorld>().inverse_inertia_times(*this, t) *
                                 angular_mask(constraints_);
            break;
        case ForceMode::VelocityChange: angular_velocity_ += t * angular_mask(constraints_); break;
    }
}

void Rigidbody::add_relative_torque(const vec3& t, ForceMode mode) { add_torque(rotation() * t, mode); }

void Rigidbody::add_force_at_position(const vec3& f, const vec3& world_point, ForceMode mode) {
    add_force(f, mode);
    // The lever arm runs from the centre of mass: a force of (0, 0, 10) applied 2 units along +x
    // gives a torque of (0, -20, 0).
    add_torque(glm::cross(world_point - world_center_of_mass(), f), mode);
}

vec3 Rigidbody::position() const { return transform().position(); }
quat Rigidbody::rotation() const { return transform().rotation(); }

void Rigidbody::set_position(const vec3& p) { transform().set_position(p); }
void Rigidbody::set_rotation(const quat& q) { transform().set_rotation(glm::normalize(q)); }

void Rigidbody::move_position(const vec3& p) {
    if (!is_kinematic) return set_position(p);
    // Position and rotation share one target flag, so the first call fills the other half with the
    // current pose. A later move_rotation then keeps this position, and neither half is left
    // stale.
    if (!has_move_target_) move_target_rot_ = rotation();
    has_move_target_ = true;
    move_target_pos_ = p;
}

void Rigidbody::move_rotation(const quat& q) {
    if (!is_kinematic) return set_rotation(q);
    if (!has_move_target_) move_target_pos_ = position();
    has_move_target_ = true;
    move_target_rot_ = glm::normalize(q);
}

// Accelerations are turned into force by the same floored mass: mass 2 with acceleration (0, 3, 0)
// adds (0, 6, 0).
vec3 Rigidbody::pending_force() const { return force_ + acceleration_ * std::max(mass, 1e-7f); }
vec3 Rigidbody::pending_torque() const { return torque_; }

}  // namespace engine
