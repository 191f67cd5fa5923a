// RoadDriver: drives a car or a truck of a leg along its points with the driver's own
// controls: "Horizontal" steers, "Vertical" is the pedal (forward drives, back brakes, and
// reverses from a standstill), "Space" the handbrake.
//
// Steering: towards a place a little ahead on the route (further at speed, and never closer
// than the vehicle can turn), as a wheel angle from the vehicle's own wheelbase and steering
// lock. Speed: the point's `speed` where it has one, else the vehicle's cruising pace;
// slower into a corner the sharper it turns; braked in time, with the pedal's own lag
// allowed for, for each of these, for a `land` point (it stops there: the last one ends the
// leg, an earlier one is a halt of a second) and for anything in the way.
//
// Looking ahead, at bumper height, every frame:
//   - down the road: rays along the route ahead, down its middle and either side of it.
//     Whatever they hit (not the ground, not trigger volumes, not the vehicle itself) is
//     stopped short of; once it has moved on, the drive goes on. Something that stands still
//     on the road is driven round, on whichever side of the route the rays find clear
//     (backing up first if it is already too close to steer round);
//   - across the road: rays out to either side at a few places ahead. Something coming
//     towards the route that would be on it by the time the vehicle gets there is waited
//     for, short of where it crosses.
// What it sees it keeps track of for a while, so it knows what moves and what stands.
#pragma once

#include <string>
#include <vector>

#include "autopilot/Driver.h"
#include "autopilot/RoutePath.h"

class RoadDriver : public Driver {
public:
    RoadDriver(engine::GameObject& vehicle, const RouteLeg& leg);

    void drive(PilotHands& hands) override;
    bool arrived() const override { return arrived_; }
    std::string status() const override;

    // What it made of the road in the last frame (tests, status).
    float target_speed() const { return target_speed_; }
    // Metres ahead of the front to where it means to stop short of something, or -1.
    float blocked_at() const { return blocked_at_; }
    float along() const { return along_; }
    float side_step() const { return offset_; }  // metres to the right of the route (- left)
    const RoutePath& path() const { return path_; }

private:
    struct Sighting {
        engine::Ref<engine::GameObject> what;
        engine::vec3 at{0.0f};        // where the object was when last seen
        engine::vec3 velocity{0.0f};  // from its movement between sightings
        double first = 0, last = 0;   // game time: first and last seen
        double sampled = 0;           // when `at` was taken
        double moved = 0;             // when it was last seen to move
    };

    // The nearest thing in the way: along the route ahead of the front, the lane shifted
    // sideways by `offset`, from route distance `from` (the front when < 0) for `look`
    // metres; -1 when clear.
    float down_the_road(float from, float look, float offset, engine::GameObject** what) const;
    // Something coming across the route that would meet the vehicle: metres ahead of the
    // front to stop short of, or -1.
    float across_the_road(float look, double now, float speed);
    Sighting& sighted(engine::GameObject& what, double now);
    bool standing(const engine::GameObject& what, double now) const;
    float corner_speed(size_t k) const;

    RoutePath path_;
    float along_ = 0;
    float wheelbase_ = 2.7f;
    float max_steer_ = 30;  // degrees
    float min_ahead_ = 4.5f;
    float cruise_ = 12;
    float half_length_ = 2.2f;
    float ride_height_ = 0.7f;  // of the rays above the vehicle's origin

    size_t halt_ = 0;          // the next land point to stop at
    double halted_since_ = -1;
    bool arrived_ = false;

    float target_speed_ = 0;
    float blocked_at_ = -1;
    std::vector<Sighting> seen_;
    float offset_ = 0;          // side step now
    float offset_until_ = -1;   // route distance at which the side step ends
    double stuck_since_ = -1;   // stopped short with a side step that cannot be steered into
    double backing_until_ = -1;
};
