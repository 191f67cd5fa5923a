/*
 * Builds the test road as JSON text, loads it, and puts one Driver at the wheel. Build() joins
 * ground, vehicle and extra objects through RoadScene(), loads the result and lets a second pass.
 * Drive() then makes a driver for a leg and hands it to the DriveHarness, whose input_phase()
 * works the controls from the next frame on. The scene must be loaded before Drive(), because the
 * leg's vehicle is looked up by path in it.
 */
#include "autopilot/drive_fixture.h"

#include <cstdio>
#include <cstdlib>

namespace autopilot_test {

namespace {

// As tools/levels/road_kit.py builds its cars and trucks.
const char* kCar = R"({"name": "Car", "tag": "Player", "position": [0, 0.1, 0], "components": [
    {"type": "Rigidbody", "fields": {"mass": 1200, "drag": 0.05, "angular_drag": 0.5}},
    {"type": "BoxCollider", "fields": {"size": [1.8, 0.8, 4.2], "center": [0, 0.9, 0]}},
    {"type": "CarController", "fields": {"max_motor_torque": 1400, "max_brake_torque": 1800, "max_steer_angle": 28,
                                         "top_speed": 28, "drive": "RearWheelDrive"}}],
 "children": [
    {"name": "WheelFL", "position": [-0.8, 0.57, 1.35], "components": [{"type": "WheelCollider", "fields": {"radius": 0.35, "suspension_spring": 35000, "suspension_damper": 4500, "friction": 1.6}}]},
    {"name": "WheelFR", "position": [0.8, 0.57, 1.35], "components": [{"type": "WheelCollider", "fields": {"radius": 0.35, "suspension_spring": 35000, "suspension_damper": 4500, "friction": 1.6}}]},
    {"name": "WheelRL", "position": [-0.8, 0.57, -1.35], "components": [{"type": "WheelCollider", "fields": {"radius": 0.35, "suspension_spring": 35000, "suspension_damper": 4500, "friction": 1.6}}]},
    {"name": "WheelRR", "position": [0.8, 0.57, -1.35], "components": [{"type": "WheelCollider", "fields": {"radius": 0.35, "suspension_spring": 35000, "suspension_damper": 4500, "friction": 1.6}}]}]})";

// Six wheels on three axles, one in front at z 2.6 and two behind at -1.6 and -2.8. The body box
// is 3 high and centred 2 above the root, so its underside starts 0.65 above the ground: 0.15 +
// 2.0 - 1.5.
const char* kTruck = R"({"name": "Truck", "tag": "Player", "position": [0, 0.15, 0], "components": [
    {"type": "Rigidbody", "fields": {"mass": 4000, "drag": 0.05, "angular_drag": 0.8}},
    {"type": "BoxCollider", "fields": {"size": [2.5, 3.0, 7.8], "center": [0, 2.0, 0]}},
    {"type": "CarController", "fields": {"max_motor_torque": 2600, "max_brake_torque": 9000, "handbrake_torque": 14000,
                                         "max_steer_angle": 26, "top_speed": 20, "drive": "RearWheelDrive"}}],
 "children": [
    {"name": "Wheel1", "position": [-1.1, 0.72, 2.6], "components": [{"type": "WheelCollider", "fields": {"radius": 0.5, "suspension_spring": 80000, "suspension_damper": 9000, "friction": 1.6}}]},
    {"name": "Wheel2", "position": [1.1, 0.72, 2.6], "components": [{"type": "WheelCollider", "fields": {"radius": 0.5, "suspension_spring": 80000, "suspension_damper": 9000, "friction": 1.6}}]},
    {"name": "Wheel3", "position": [-1.1, 0.72, -1.6], "components": [{"type": "WheelCollider", "fields": {"radius": 0.5, "suspension_spring": 80000, "suspension_damper": 9000, "friction": 1.6}}]},
    {"name": "Wheel4", "position": [1.1, 0.72, -1.6], "components": [{"type": "WheelCollider", "fields": {"radius": 0.5, "suspension_spring": 80000, "suspension_damper": 9000, "friction": 1.6}}]},
    {"name": "Wheel5", "position": [-1.1, 0.72, -2.8], "components": [{"type": "WheelCollider", "fields": {"radius": 0.5, "suspension_spring": 80000, "suspension_damper": 9000, "friction": 1.6}}]},
    {"name": "Wheel6", "position": [1.1, 0.72, -2.8], "components": [{"type": "WheelCollider", "fields": {"radius": 0.5, "suspension_spring": 80000, "suspension_damper": 9000, "friction": 1.6}}]}]})";

}  // namespace

// Does nothing until Drive() has set a driver, so the vehicle can settle untouched. The trace line
// is printed after driving and thus shows the status this frame's decisions led to.
void DriveHarness::input_phase() {
    if (!driver) return;
    driver->drive(hands);
    // AUTOPILOT_TRACE=1 prints the drive twice a second.
    static const bool trace = std::getenv("AUTOPILOT_TRACE") != nullptr;
    // Frames 0, 30, 60 and so on are printed; a value starting with '2' prints on each call
    // instead. Testing `trace` first keeps the [0] from being applied to a null pointer when the
    // variable is unset.
    if (trace && (engine::time().frame % 30 == 0 || std::getenv("AUTOPILOT_TRACE")[0] == '2'))
        std::printf("%6.1f %s\n", engine::time().now, driver->status().c_str());
}

std::string RoadScene(bool truck, const std::string& extra) {
    // The ground box is 10 high and centred at y -5, which puts its surface at y 0. The text ends
    // in a comma because a vehicle always follows.
    std::string s = R"({"objects": [
    {"name": "Ground", "position": [0, -5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [2000, 10, 2000]}}]},
    )";
    s += truck ? kTruck : kCar;
    // The comma goes in only along with extra objects, as JSON allows none before the closing
    // bracket. `extra` itself must therefore neither begin nor end with one.
    if (!extra.empty()) s += ",\n" + extra;
    s += "]}";
    return s;
}

// Fields not given here, such as `controls`, keep their defaults.
RouteLeg Leg(const std::string& vehicle, const std::string& kind, std::vector<RoutePoint> points) {
    RouteLeg leg;
    leg.vehicle = vehicle;
    leg.kind = kind;
    leg.points = std::move(points);
    return leg;
}

void DriveTest::Build(bool truck, const std::string& extra) {
    add_scene_json("Road", RoadScene(truck, extra));
    load("Road");
    // The vehicle is placed slightly above its resting height; a second of game time lets the
    // springs come to rest before a test measures or drives.
    run(1.0);
}

Driver& DriveTest::Drive(const RouteLeg& leg) {
    std::string why;
    // The harness owns the driver. A second call destroys the previous one, so a reference
    // returned earlier must not be used after it.
    Harness().driver = make_driver(leg, obj(leg.vehicle), why);
    EXPECT_TRUE(Harness().driver) << why;
    return *Harness().driver;
}

}  // namespace autopilot_test
