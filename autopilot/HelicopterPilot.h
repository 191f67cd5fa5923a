// HelicopterPilot: flies the helicopter of a leg with its on-screen controls: the Up and
// Down buttons (lift), the Left and Right buttons (turn) under "<controls>/", and the stick
// ("Vertical" forward and back, with a touch of "Horizontal" so both axes read).
//
// Climb to the first point's height, then turn towards each point and fly to it, aiming a
// little ahead on the leg so a side drift is flown out; a `land` point is flown to, hovered
// over, and descended onto; on the pad the lift is taken off.
//
// The engine force is kept track of from its own button work (+0.1 a step on Up, -0.2 on
// Down, never below 0), and the lift's fade with height from the helicopter's own effective
// height, as a pilot knows the machine they fly.
#pragma once

#include <string>
#include <vector>

#include "autopilot/Driver.h"

class HelicopterPilot : public Driver {
public:
    enum class Phase { Climb, Route, Settled };

    HelicopterPilot(engine::GameObject& heli, const RouteLeg& leg);

    void drive(PilotHands& hands) override;
    bool arrived() const override { return phase_ == Phase::Settled; }
    std::string status() const override;

protected:
    void stepped(double dt) override;

private:
    std::string up_, down_, left_, right_;
    std::vector<RoutePoint> route_;
    size_t next_ = 0;
    Phase phase_ = Phase::Climb;
    engine::vec3 leg_start_{0.0f};
    float ground_ = 0;
    float engine_force_ = 0;
    float effective_height_ = 100;
    float cruise_ = 22;
    float settle_time_ = 0;
    bool up_held_ = false, down_held_ = false;
};
