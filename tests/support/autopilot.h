// Autopilot: flies the aeroplane or the helicopter of a level through a route of
// waypoints with the player's own controls, for tests and demos. It is not a game script.
//
//   auto& ap = engine.subsystem<skyrun_test::Autopilot>();
//   ap.fly_aeroplane({"Levels/Level01/Plane", "Levels/Level01/Controls/Throttle"}, route);
//   ap.fly_helicopter({"Levels/Level05/Heli", "Levels/Level05/Controls/Up", ...}, route);
//   ... step frames ...; ap.reached() / ap.finished() / ap.status()
//
// What it touches, once per frame in the input phase, is exactly what a player's hands do:
// the virtual axes "Mouse X", "Mouse Y" (aeroplane stick), "Horizontal" (rudder; the
// helicopter stick's side axis) and "Vertical" (the helicopter stick's forward axis), the
// throttle scrollbar (through engine::ui_set_value), and the helicopter's on-screen Up,
// Down, Left and Right buttons (pressed and released as a pointer would). What it reads is
// the vehicle's transform, sampled once per physics step; speeds come from the change of
// position between steps, as a player reads them off the screen. The engine throttle (and
// the helicopter's engine force) it keeps track of from its own lever and button work, as a
// player knows where they left the lever. It never moves a vehicle and never calls a
// flight model. The aeroplane rig it expects is levels 1-6's (throttle change speed 0.3,
// see AeroplaneTuning); the helicopter's lift fades out at 100 m as in level 5.
//
// Aeroplane route: the aeroplane starts on its runway; the autopilot opens the throttle,
// rotates at `rotate_speed` and then follows the legs between waypoints (the first leg
// starts where the aeroplane is), holding the height that runs linearly along each leg
// and the waypoint's `speed`. A waypoint marked `land` is the touchdown point: the leg to
// it is flown as an approach (slowing down), and after it the autopilot holds the runway
// heading just above the ground with the throttle closed. Helicopter route: climb to
// the first waypoint's height, turn towards each waypoint and fly to it; a `land`
// waypoint is flown to, hovered over and descended onto.
#pragma once

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace skyrun_test {

struct Waypoint {
    engine::vec3 position{0.0f};
    float speed = 0;    // aeroplane: air speed to hold on the leg to it (0: the cruise speed)
    bool land = false;  // the touchdown point (aeroplane) or the pad to settle on (helicopter)
};

struct AeroplaneControls {
    std::string plane;     // object path of the aeroplane (the body that moves)
    std::string throttle;  // object path of the throttle scrollbar
};

struct HelicopterControls {
    std::string heli;  // object path of the helicopter body
    std::string up, down, left, right;  // object paths of the on-screen buttons
};

struct AeroplaneTuning {
    float cruise_speed = 52;   // m/s
    float approach_speed = 40;
    float rotate_speed = 30;   // lift the nose at this speed on the take-off run
    float max_bank = 35;       // degrees
    float max_pitch = 14;      // degrees, climb or dive
    float lookahead = 160;     // metres ahead on the leg that the heading aims at
    float throttle_change_speed = 0.3f;  // the flight model's m_ThrottleChangeSpeed
};

class Autopilot : public engine::Subsystem {
public:
    enum class Phase { Idle, TakeOff, Route, Rollout, Done };

    void fly_aeroplane(const AeroplaneControls& controls, std::vector<Waypoint> route,
                       AeroplaneTuning tuning = {});
    void fly_helicopter(const HelicopterControls& controls, std::vector<Waypoint> route);
    // Lets go of every control (axes 0, buttons released; the throttle stays where it is).
    void stop();

    size_t reached() const { return next_; }  // waypoints passed so far
    bool finished() const { return phase_ == Phase::Done || (phase_ == Phase::Rollout && next_ >= route_.size()); }
    Phase phase() const { return phase_; }
    // One line on where the vehicle is and what the autopilot is doing, for test messages.
    std::string status() const;

    void input_phase() override;
    void physics_step(double dt) override;

private:
    enum class Kind { None, Aeroplane, Helicopter };
    engine::GameObject* vehicle() const;
    void aeroplane_frame();
    void helicopter_frame();
    void set_throttle_target(float target);
    void hold(const std::string& button_path, bool& held, bool want);

    Kind kind_ = Kind::None;
    Phase phase_ = Phase::Idle;
    AeroplaneControls plane_;
    HelicopterControls heli_;
    AeroplaneTuning tuning_;
    std::vector<Waypoint> route_;
    size_t next_ = 0;
    engine::vec3 leg_start_{0.0f};

    // Sampled once per physics step.
    bool sampled_ = false;
    engine::vec3 position_{0.0f};
    engine::vec3 velocity_{0.0f};
    long steps_ = 0;

    // The throttle lever as the autopilot last left it, and the engine throttle it makes:
    // the flight model moves its throttle by (lever - 0.5) x 0.3 each second.
    float lever_ = 0.5f;
    float throttle_ = 0;
    float speed_integral_ = 0;

    float runway_heading_ = 0;
    float ground_ = 0;
    float yaw_ = 0, yaw_rate_ = 0;

    // Helicopter: the engine force the Up and Down buttons have built up (+0.1 / -0.2 a
    // step), its lift fading out at `effective_height_`.
    float engine_force_ = 0;
    float effective_height_ = 100;
    float cruise_heli_ = 22;
    bool up_ = false, down_ = false, left_ = false, right_ = false;
    float settle_time_ = 0;
};

}  // namespace skyrun_test
