// Rigidbody: a body moved by the physics world (Bullet behind engine/physics).
//
//   rb.mass, drag, angular_drag, use_gravity, is_kinematic   plain fields, read every step
//   rb.add_force(f, ForceMode::Force)          world axes; add_relative_force: body axes
//   rb.add_torque(t) / add_relative_torque(t)  likewise, for turning
//   rb.velocity() / set_velocity(v)            world, units per second
//   rb.angular_velocity() / set_...(w)         world, radians per second
//   rb.set_constraints(FreezeAll)              the rigid-body lock: the body stops dead
//   rb.position() / rotation()                 where the body is (kept equal to its transform)
//   rb.set_position(p) / set_rotation(q)       teleport now, velocity kept
//   rb.move_position(p) / move_rotation(q)     kinematic: moved there during the next step,
//                                              pushing what is in the way; dynamic: teleport
//
// Force modes: Force (mass × acceleration) and Acceleration (ignores mass) are continuous:
// they add up until the next world step, act during it, and are then cleared, so a force
// added every frame or every physics step acts as a steady push. Impulse (mass × velocity
// change) and VelocityChange (ignores mass) change the velocity at once. Torques likewise,
// against the body's inertia (Impulse, Force) or not (Acceleration, VelocityChange).
//
// Drag: every step v <- v / (1 + drag * dt), and the same for the angular velocity with
// angular_drag. Gravity (0, -9.81, 0) unless use_gravity is false (physics_settings()).
// A body that stands still on all its wheels, or on what it touches, comes to rest: its
// velocity is then exactly zero and it stays where it is, instead of keeping the trace of
// motion that settling springs and contacts leave. Anything that would move it wakes it at
// once: a force or torque, a velocity set, driven wheels, a teleport, a change of mass or
// gravity, its ground moving or going, a contact. So a scripted force always acts.
//
// The body's centre of mass is its object's origin. Its colliders are those on its own
// object and on descendants that carry no rigid body of their own.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

namespace physics_detail {
struct BodyRec;
}

enum class ForceMode { Force, Impulse, Acceleration, VelocityChange };

// Bit flags, the values the common engine uses (scene files may give the number, a name,
// or a list of names: ["FreezePositionX", "FreezeRotation"]).
enum class RigidbodyConstraints : unsigned {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
    FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
    FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<unsigned>(a) & static_cast<unsigned>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
    return static_cast<RigidbodyConstraints>(~static_cast<unsigned>(a) & static_cast<unsigned>(RigidbodyConstraints::FreezeAll));
}
// True when every flag of `flags` is set in `c`.
constexpr bool has(RigidbodyConstraints c, RigidbodyConstraints flags) {
    return (static_cast<unsigned>(c) & static_cast<unsigned>(flags)) == static_cast<unsigned>(flags);
}
// Parses "FreezeAll", "None", ... (nullopt for an unknown name).
std::optional<RigidbodyConstraints> constraints_from_name(std::string_view name);

class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    // --- scene fields ("mass", "drag", "angular_drag", "use_gravity", "is_kinematic",
    //     "constraints", and "velocity" / "angular_velocity" for a start velocity) --------
    float mass = 1;             // kept at 1e-7 or more
    float drag = 0;
    float angular_drag = 0.05f;
    bool use_gravity = true;
    bool is_kinematic = false;  // moved only by its transform / move_position; pushes others

    RigidbodyConstraints constraints() const { return constraints_; }
    // Frozen axes (world axes) keep their position / rotation; their velocity is zeroed at
    // once, so FreezeAll stops the body dead. None releases everything.
    void set_constraints(RigidbodyConstraints c);

    // --- motion ------------------------------------------------------------------------
    vec3 velocity() const { return velocity_; }
    void set_velocity(const vec3& v);
    vec3 angular_velocity() const { return angular_velocity_; }  // radians per second
    void set_angular_velocity(const vec3& w);
    // Velocity of a world point moving with the body.
    vec3 point_velocity(const vec3& world_point) const;

    void add_force(const vec3& force, ForceMode mode = ForceMode::Force);
    void add_relative_force(const vec3& force, ForceMode mode = ForceMode::Force);  // body axes
    void add_torque(const vec3& torque, ForceMode mode = ForceMode::Force);
    void add_relative_torque(const vec3& torque, ForceMode mode = ForceMode::Force);
    // A force at a world point: the force plus the torque it makes about the centre of mass.
    void add_force_at_position(const vec3& force, const vec3& world_point, ForceMode mode = ForceMode::Force);

    // --- pose --------------------------------------------------------------------------
    vec3 position() const;
    quat rotation() const;
    void set_position(const vec3& p);
    void set_rotation(const quat& q);
    void move_position(const vec3& p);
    void move_rotation(const quat& q);
    vec3 world_center_of_mass() const { return position(); }

    // The force and torque added (Force / Acceleration, world axes, as mass × acceleration)
    // since the last world step; what the next step will apply. For tests and tools.
    vec3 pending_force() const;
    vec3 pending_torque() const;

    // --- hooks -------------------------------------------------------------------------
    void on_enable() override;
    void on_disable() override;

private:
    friend class PhysicsWorld;

    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    vec3 velocity_{0.0f};
    vec3 angular_velocity_{0.0f};
    // Continuous pushes gathered for the next step, world axes.
    vec3 force_{0.0f};          // Force mode
    vec3 acceleration_{0.0f};   // Acceleration mode
    vec3 torque_{0.0f};         // Force mode
    vec3 angular_acceleration_{0.0f};
    bool has_move_target_ = false;
    vec3 move_target_pos_{0.0f};
    quat move_target_rot_{1, 0, 0, 0};
    physics_detail::BodyRec* rec_ = nullptr;  // owned by the world while enabled
};

}  // namespace engine
