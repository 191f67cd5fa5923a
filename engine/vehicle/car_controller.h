// CarController: the driving package's car and truck, on a rigid body whose children carry
// WheelColliders. A truck is the same component with heavier tuning (more mass, torque,
// brake, a lower top speed).
//
//   use_input = true    reads the virtual axes each physics step: "Vertical" > 0 drives
//                       forward, < 0 brakes while rolling forward and then reverses;
//                       "Horizontal" steers; button "Space" is the handbrake (rear wheels)
//   use_input = false   a script drives it through set_inputs(...)
//
// Front wheels (those ahead of the body's origin, along its forward axis) steer; `drive`
// picks the driven axle. Above top_speed the motor gives no torque. A body held by the
// rigid-body lock (all constraints frozen) does not move at all, whatever the inputs.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace engine {

class Rigidbody;
class WheelCollider;

enum class DriveType { FrontWheelDrive, RearWheelDrive, AllWheelDrive };

class CarController : public Component {
public:
    // Scene fields (same names).
    float max_motor_torque = 1500;   // N·m per driven wheel at full throttle
    float max_brake_torque = 3000;   // N·m per wheel at full brake
    float handbrake_torque = 6000;   // N·m per rear wheel
    float max_steer_angle = 30;      // degrees
    float top_speed = 40;            // units per second (about 144 km/h)
    float reverse_torque_factor = 0.5f;
    float steer_speed = 120;         // degrees per second the wheels turn towards the input
    DriveType drive = DriveType::RearWheelDrive;
    bool use_input = true;

    // Inputs for use_input = false: steering and throttle in -1..1, handbrake on/off.
    void set_inputs(float steering, float throttle, bool handbrake);

    float speed() const;            // units per second, along the body's forward axis
    float steering() const { return steering_; }
    float throttle() const { return throttle_; }
    bool handbrake() const { return handbrake_; }
    Rigidbody* body() const;
    const std::vector<WheelCollider*>& wheels() const { return wheels_; }

    void on_start() override;
    void on_physics_step() override;

private:
    void find_wheels();
    float steering_ = 0, throttle_ = 0;
    bool handbrake_ = false;
    float current_steer_ = 0;
    std::vector<WheelCollider*> wheels_;
    std::vector<bool> front_;
    std::vector<Ref<WheelCollider>> wheel_refs_;
};

}  // namespace engine

SKYRUN_ENUM(engine::DriveType, {"FrontWheelDrive", 0}, {"RearWheelDrive", 1}, {"AllWheelDrive", 2})
