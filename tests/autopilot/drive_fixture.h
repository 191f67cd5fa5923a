// A small road for the autopilot's drivers: a flat ground, one car (or truck) built as the
// level tool builds them, and a harness that runs one Driver as the autopilot does (its
// controls in the input phase, its look at the vehicle every physics step).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "autopilot/Driver.h"
#include "autopilot/LevelRoute.h"
#include "autopilot/PilotHands.h"
#include "engine/core/engine.h"
#include "support/engine_fixture.h"

namespace autopilot_test {

class DriveHarness : public engine::Subsystem {
public:
    std::unique_ptr<Driver> driver;
    PilotHands hands;
    void input_phase() override;
    void physics_step(double dt) override {
        if (driver) driver->watch(dt);
    }
};

// The scene's objects as JSON: the ground, and the car "Car" (or the truck "Truck") at the
// origin facing +z, and `extra` objects (JSON objects, comma-separated) after them.
std::string RoadScene(bool truck, const std::string& extra = "");

RouteLeg Leg(const std::string& vehicle, const std::string& kind, std::vector<RoutePoint> points);

class DriveTest : public skyrun_test::EngineTest {
protected:
    // Loads the scene and lets the vehicle settle on its springs.
    void Build(bool truck, const std::string& extra = "");
    DriveHarness& Harness() { return eng().subsystem<DriveHarness>(); }
    // Starts driving `leg` with the driver the autopilot would pick for it.
    Driver& Drive(const RouteLeg& leg);
    engine::vec3 Where(const std::string& path) { return obj(path).transform().position(); }
};

}  // namespace autopilot_test
