// AeroplanePilot: flies the aeroplane of a leg from its runway to the touchdown point with
// the aeroplane's own controls: the stick ("Mouse X" banks, "Mouse Y" pitches), the rudder
// ("Horizontal"), the air brakes ("Fire1") and the throttle lever ("<controls>/Throttle").
//
// Take-off: full throttle along the runway's heading (where the aeroplane stands when the
// leg starts), nose up at rotate speed, until 12 m above the runway. Then the legs between
// the points: the heading aims a little ahead on the leg, banked into the turn; the height
// runs linearly along each leg; the speed is the point's `speed` (0: cruise). The leg to the
// `land` point is the approach (slower); after it the aeroplane is flown down onto the
// ground along the runway's line, throttle closed and air brakes held, until it stops.
//
// The engine throttle is kept track of from the lever's own travel: the flight model moves
// it by (lever - 0.5) x the aeroplane's throttle change speed each second, as a pilot knows
// what the lever does on the aeroplane they fly.
#pragma once

#include <string>
#include <vector>

#include "autopilot/Driver.h"

struct AeroplaneTuning {
    float cruise_speed = 52;  // m/s
    float approach_speed = 40;
    float rotate_speed = 30;  // lift the nose at this speed on the take-off run
    float max_bank = 35;      // degrees
    float max_pitch = 14;     // degrees, climb or dive
    float lookahead = 160;    // metres ahead on the leg that the heading aims at
};

class AeroplanePilot : public Driver {
public:
    enum class Phase { TakeOff, Route, Rollout, Stopped };

    AeroplanePilot(engine::GameObject& plane, const RouteLeg& leg, AeroplaneTuning tuning = {});

    void drive(PilotHands& hands) override;
    bool arrived() const override { return phase_ == Phase::Stopped; }
    std::string status() const override;
    Phase phase() const { return phase_; }

protected:
    void stepped(double dt) override;

private:
    void set_throttle_target(PilotHands& hands, float target);

    std::string lever_path_;
    AeroplaneTuning tuning_;
    std::vector<RoutePoint> route_;
    size_t next_ = 0;
    Phase phase_ = Phase::TakeOff;
    engine::vec3 leg_start_{0.0f};
    float runway_heading_ = 0;
    float ground_ = 0;
    float throttle_change_speed_ = 0.3f;
    // The lever as it was last left, and the engine throttle it has made.
    float lever_ = 0.5f;
    float throttle_ = 0;
    float speed_integral_ = 0;
    bool started_ = false;
};
