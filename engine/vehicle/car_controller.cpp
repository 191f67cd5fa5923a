/*
 * Turns steering, throttle and handbrake inputs into a steer angle, motor torque and brake torque
 * for the wheel colliders of a car. A physics step checks the wheel list, takes the inputs from
 * the virtual axes or keeps those last given to set_inputs, eases the steering, picks motor or
 * brake from the rolling speed, and writes the result to the wheels. The wheel pointers, their
 * refs and the front flags are parallel lists, filled together and indexed alike.
 */
#include "engine/vehicle/car_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"

namespace engine {

void CarController::set_inputs(float steering, float throttle, bool handbrake) {
    steering_ = clampf(steering, -1, 1);
    throttle_ = clampf(throttle, -1, 1);
    handbrake_ = handbrake;
}

Rigidbody* CarController::body() const { return get_component<Rigidbody>(); }

float CarController::speed() const {
    const Rigidbody* rb = body();
    return rb ? glm::dot(rb->velocity(), rb->transform().forward()) : 0.0f;
}

// Front means ahead of the midpoint between the foremost and rearmost wheels, measured in the
// body's own space: wheels at z 2 and -1 split at 0.5, wherever the origin lies.
void CarController::find_wheels() {
    wheels_.clear();
    wheel_refs_.clear();
    front_.clear();
    Rigidbody* rb = body();
    if (!rb) return;
    std::vector<float> z;
    for (WheelCollider* w : game_object().get_components_in_children<WheelCollider>()) {
        if (w->attached_rigidbody() != rb) continue;
        wheels_.push_back(w);
        wheel_refs_.emplace_back(w);
        z.push_back(rb->transform().inverse_transform_point(w->transform().position()).z);
    }
    if (z.empty()) return;
    const auto [lo, hi] = std::minmax_element(z.begin(), z.end());
    const float mid = (*lo + *hi) * 0.5f;
    // On a single axle no wheel is clearly ahead of the midpoint, so they are all marked front and
    // still steer.
    const bool one_axle = *hi - *lo < 1e-3f;
    for (float v : z) front_.push_back(one_axle || v > mid);
}

void CarController::on_start() { find_wheels(); }

void CarController::on_physics_step() {
    // wheels_ holds raw pointers; the refs beside them show when a wheel is gone, and the lists
    // are rebuilt before such a pointer is used.
    bool stale = wheels_.empty();
    for (auto& r : wheel_refs_) stale = stale || !r;
    if (stale) find_wheels();
    Rigidbody* rb = body();
    if (!rb || wheels_.empty()) return;

    if (use_input) {
        Input& in = engine().input();
        set_inputs(in.axis("Horizontal"), in.axis("Vertical"), in.button("Space"));
    }
    const float dt = float(time().delta);
    const float target = steering_ * max_steer_angle;
    if (steer_speed <= 0) {
        current_steer_ = target;
    } else {
        // At 120 degrees per second and a 0.02 s step the angle moves at most 2.4 degrees, so full
        // lock of 30 takes about 0.25 s.
        const float step = steer_speed * dt;
        current_steer_ += clampf(target - current_steer_, -step, step);
    }

    const float v = speed();
    float motor = 0, brake = 0;
    if (throttle_ > 0) {
        if (v < -0.5f)
            brake = throttle_ * max_brake_torque;  // rolling backwards: brake first
        else if (v < top_speed)
            motor = throttle_ * max_motor_torque;
    } else if (throttle_ < 0) {
        // Slower than 0.5 the motor takes over from the brake. With the defaults reverse pushes
        // with up to 750 and cuts out at 20 units per second.
        if (v > 0.5f)
            brake = -throttle_ * max_brake_torque;  // rolling forwards: brake, then reverse
        else if (-v < top_speed * reverse_torque_factor)
            motor = throttle_ * max_motor_torque * reverse_torque_factor;
    }

    const bool has_rear = std::find(front_.begin(), front_.end(), false) != front_.end();
    for (size_t i = 0; i < wheels_.size(); ++i) {
        WheelCollider& w = *wheels_[i];
        const bool front = front_[i];
        // With no rear wheels the drive setting is ignored, or a rear-driven single axle would get
        // no torque.
        const bool driven = drive == DriveType::AllWheelDrive || !has_rear ||
                            (drive == DriveType::FrontWheelDrive) == front;
        w.steer_angle = front ? current_steer_ : 0.0f;
        w.motor_torque = driven ? motor : 0.0f;
        w.brake_torque = brake;
        if (handbrake_ && (!front || !has_rear)) {
            w.motor_torque = 0;
            w.brake_torque = std::max(brake, handbrake_torque);
        }
    }
}

SKYRUN_COMPONENT(CarController) {
    t.field("max_motor_torque", &CarController::max_motor_torque);
    t.field("max_brake_torque", &CarController::max_brake_torque);
    t.field("handbrake_torque", &CarController::handbrake_torque);
    t.field("max_steer_angle", &CarController::max_steer_angle);
    t.field("top_speed", &CarController::top_speed);
    t.field("reverse_torque_factor", &CarController::reverse_torque_factor);
    t.field("steer_speed", &CarController::steer_speed);
    t.field("drive", &CarController::drive);
    t.field("use_input", &CarController::use_input);
}

}  // namespace engine
