// Driver: one vehicle taken along one leg of a level's route. The autopilot makes one for
// each leg it takes up and drops it when the leg is over.
//
//   watch(dt)      every physics step: where the vehicle is now. Speeds and turn rates come
//                  from the change between steps, as a player reads them off the screen
//   drive(hands)   every frame, in the input phase: the controls for this frame
//   arrived()      the leg's last point is reached (stopped there, landed, settled)
//   status()       one line on what it does now, for the log and the report
//
// make_driver() picks the driver for the leg's kind; null, with the reason, for a kind it
// does not know or a vehicle without the controls that kind needs.
#pragma once

#include <cmath>
#include <memory>
#include <string>

#include "autopilot/LevelRoute.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

class PilotHands;

class Driver {
public:
    explicit Driver(engine::GameObject& vehicle) : vehicle_(&vehicle) {}
    virtual ~Driver() = default;

    void watch(double dt);
    virtual void drive(PilotHands& hands) = 0;
    virtual bool arrived() const = 0;
    virtual std::string status() const = 0;

    engine::GameObject* vehicle() const { return vehicle_.get(); }
    // Seen at least twice (a speed to go by).
    bool seen() const { return samples_ >= 2; }

protected:
    // Each physics step after the position is read (the drivers that keep track of what
    // their own controls did).
    virtual void stepped(double /*dt*/) {}

    engine::Ref<engine::GameObject> vehicle_;
    engine::vec3 position_{0.0f};
    engine::vec3 velocity_{0.0f};
    float heading_ = 0;   // radians, 0 along +z, growing towards +x
    float yaw_rate_ = 0;  // radians per second
    long samples_ = 0;
};

std::unique_ptr<Driver> make_driver(const RouteLeg& leg, engine::GameObject& vehicle, std::string& why_not);

// Shared by the drivers.
namespace autopilot_math {
inline float wrap_pi(float a) {
    while (a > engine::kPi) a -= 2 * engine::kPi;
    while (a < -engine::kPi) a += 2 * engine::kPi;
    return a;
}
inline float heading_of(const engine::vec3& v) { return std::atan2(v.x, v.z); }
inline engine::vec3 flat(const engine::vec3& v) { return {v.x, 0, v.z}; }
}  // namespace autopilot_math
