// WheelCollider: a wheel on a child of a rigid body, backed by Bullet's raycast vehicle
// (one vehicle per body, made from the wheels under it at the next step).
//
//   w.motor_torque = 400;   w.brake_torque = 1000;   w.steer_angle = 20;  (degrees, + = right)
//   w.world_pose(pos, rot)  where to draw the wheel mesh: rot = body · steer · spin
//
// The wheel hangs from its object's position (+ center) straight down along the body's
// down axis: the suspension is fully extended at suspension_distance and pushes with
// suspension_spring (N/m) and suspension_damper (N·s/m). The rolling direction is the
// body's forward axis turned by steer_angle. Torques act at the tyre (torque / radius).
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Rigidbody;
class Collider;

namespace physics_detail {
struct WheelRec;
}

struct WheelHit {
    vec3 point{0.0f};
    vec3 normal{0.0f};
    Collider* collider = nullptr;  // null when the ground is not a collider we know
    float suspension_length = 0;   // from the hanging point to the wheel centre
};

class WheelCollider : public Component {
public:
    ~WheelCollider() override;

    // Scene fields (same names).
    vec3 center{0.0f};
    float radius = 0.5f;
    float suspension_distance = 0.3f;
    float suspension_spring = 35000;
    float suspension_damper = 4500;
    float friction = 1.5f;        // tyre grip (friction coefficient)
    float roll_influence = 0.1f;  // how much side forces roll the body (0 keeps it upright)
    float motor_torque = 0;       // N·m, + drives forward
    float brake_torque = 0;       // N·m, >= 0
    float steer_angle = 0;        // degrees, + turns right

    Rigidbody* attached_rigidbody() const;
    bool is_grounded() const;
    bool ground_hit(WheelHit& hit) const;
    // World pose of the wheel's centre (suspension, steering and spin applied).
    void world_pose(vec3& position, quat& rotation) const;
    float rpm() const;               // spin, revolutions per minute
    float spin_angle() const;        // accumulated spin, degrees
    float suspension_length() const; // current, from the hanging point

    void on_enable() override;
    void on_disable() override;

private:
    friend class PhysicsWorld;
    physics_detail::WheelRec* rec_ = nullptr;  // owned by the world while enabled
};

}  // namespace engine
