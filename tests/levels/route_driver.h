// RouteDriver: drives the car and truck legs of a level's Route (LevelRoute) in turn with a
// player's controls, for tests: the "Horizontal" axis steers, "Vertical" is the pedal. It
// never moves a vehicle. Call drive() before each frame.
//
// Steering: pure pursuit of a place `lookahead` metres ahead on the route's straight lines
// (further at speed), turned into a wheel angle from the vehicle's wheelbase. Speed: each
// point's `speed` (0: `cruise`), braked for in time; the `land` point is approached slowly.
// A leg ends when its vehicle has been stopped by the level (its body locked) or hidden;
// the next leg starts once its vehicle is shown and free to move.
#pragma once

#include <string>
#include <vector>

#include "autopilot/LevelRoute.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace level_play {

class RouteDriver {
public:
    RouteDriver(engine::Engine& eng, std::vector<RouteLeg> legs, float cruise = 12);

    void drive();
    size_t leg() const { return leg_; }    // the leg being driven (legs().size() when done)
    bool done() const { return leg_ >= legs_.size(); }
    // The largest distance the vehicle has been off its route's lines so far, metres.
    float worst_off_line() const { return worst_off_; }
    std::string status() const;

private:
    struct Line {
        std::vector<engine::vec3> at;
        std::vector<float> speed;
        std::vector<float> s;  // distance along the line at each point
    };
    engine::GameObject* vehicle() const;
    void begin_leg();
    engine::vec3 at(float s) const;
    float locate(const engine::vec3& p);

    engine::Engine& eng_;
    std::vector<RouteLeg> legs_;
    float cruise_;
    size_t leg_ = 0;
    bool started_ = false;
    Line line_;
    size_t seg_ = 0;
    float along_ = 0;
    float wheelbase_ = 2.7f;
    float max_steer_ = 28;
    float worst_off_ = 0;
    float steer_ = 0, pedal_ = 0, speed_ = 0, target_ = 0;
};

}  // namespace level_play
