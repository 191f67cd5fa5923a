// A car that ends on its back or its side, or beached on a rock with its wheels in the air,
// is a crash once it has lain so for the grace, and not a step before; a car standing on its
// wheels never is. The car falls into its pose through the physics world.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/core/engine.h"
#include "progress/GameManager.h"
#include "support/engine_fixture.h"
#include "vehicles/CrashWatch.h"
#include "vehicles/FollowedVehicle.h"

namespace crash_watch_test {
namespace {

struct Pose {
    const char* name;
    const char* position;  // JSON
    const char* rotation;
    const char* beside;    // what else stands there: a rock, a wall (JSON objects), or ""
    const char* cause;     // "" for no crash
};

void PrintTo(const Pose& p, std::ostream* os) { *os << p.name; }

std::string Wheel(const char* name, const char* pos) {
    return std::string(R"({"name": ")") + name + R"(", "position": )" + pos +
           R"(, "components": [{"type": "WheelCollider", "fields": {"radius": 0.35, "suspension_distance": 0.3,
              "suspension_spring": 35000, "suspension_damper": 4500, "friction": 1.6}}]})";
}

// A block under the car's middle, too tall for its wheels to reach the ground either side.
const char* const kRock = R"({"name": "Rock", "position": [0, 0.75, 0], "components": [
    {"type": "BoxCollider", "fields": {"size": [3, 1.5, 1.6]}}]})";
// A wall to park beside.
const char* const kWall = R"({"name": "Wall", "position": [1.5, 1.5, 0], "components": [
    {"type": "BoxCollider", "fields": {"size": [2, 3, 8]}}]})";
// A wall right under a car on its side, so that it cannot roll back onto its wheels.
const char* const kSideWall = R"({"name": "Wall", "position": [0.55, 1.5, 0], "components": [
    {"type": "BoxCollider", "fields": {"size": [2, 3, 8]}}]})";

// The driving levels' car, its camera, the level controller and flat ground.
std::string Scene(const Pose& p) {
    const std::string beside = *p.beside ? std::string(p.beside) + "," : "";
    return std::string(R"({"objects": [
      {"name": "Ground", "position": [0, -1, 0], "components": [{"type": "BoxCollider", "fields": {"size": [400, 2, 400]}}]},
      )") + beside + R"(
      {"name": "GameManager", "components": [{"type": "GameManager"}]},
      {"name": "Car", "tag": "Player", "position": )" + p.position + R"(, "rotation": )" + p.rotation + R"(, "components": [
        {"type": "Rigidbody", "fields": {"mass": 1200, "drag": 0.05, "angular_drag": 0.5}},
        {"type": "BoxCollider", "fields": {"size": [1.8, 0.8, 4.2], "center": [0, 0.9, 0]}},
        {"type": "CarController", "fields": {"max_motor_torque": 1400, "max_brake_torque": 1800}},
        {"type": "CrashWatch"}], "children": [)" +
           Wheel("FL", "[-0.8, 0.57, 1.35]") + "," + Wheel("FR", "[0.8, 0.57, 1.35]") + "," +
           Wheel("RL", "[-0.8, 0.57, -1.35]") + "," + Wheel("RR", "[0.8, 0.57, -1.35]") + R"(]},
      {"name": "Camera", "components": [{"type": "Camera"}, {"type": "CarCamera", "fields": {"target": "Car"}}]}]})";
}

class CarCrash : public skyrun_test::EngineTest, public ::testing::WithParamInterface<Pose> {};

TEST_P(CarCrash, EndsAsACrashOnlyAfterLyingSoForTheGrace) {
    const Pose& p = GetParam();
    add_scene_json("Yard", Scene(p));
    load("Yard");
    auto* watch = obj("Car").get_component<CrashWatch>();
    ASSERT_NE(watch, nullptr);
    double spellFrom = -1;  // game time the last unbroken spell began
    double overAt = -1;
    for (int i = 0; i < 8 * 60 && overAt < 0; ++i) {
        const bool before = watch->UpsetSeconds() > 0 || watch->StuckSeconds() > 0;
        frame();
        ASSERT_EQ(FollowedVehicle(), &obj("Car"));
        const bool now = watch->UpsetSeconds() > 0 || watch->StuckSeconds() > 0;
        if (now && !before) spellFrom = eng().time().now;
        if (logged("Game Over Fun")) overAt = eng().time().now;
    }
    const GameManager* gm = GameManager::instance.get();
    ASSERT_NE(gm, nullptr);
    if (std::string(p.cause).empty()) {
        EXPECT_LT(overAt, 0) << gm->FailCause();
        EXPECT_EQ(watch->UpsetSeconds(), 0);
        EXPECT_EQ(watch->StuckSeconds(), 0);
        return;
    }
    ASSERT_GE(overAt, 0) << "no crash";
    EXPECT_EQ(gm->FailCause(), p.cause);
    ASSERT_GE(spellFrom, 0);
    // The ending comes in the step that completes the grace, the spell's first step counting
    // its own 0.02 s; physics steps fall within frames of 1/60 s, so the frames seen are
    // within a frame of that.
    EXPECT_NEAR(overAt - spellFrom, watch->grace - eng().time().fixed_delta, 1.0 / 60 + 1e-6) << "not before the grace, nor long after";
}

INSTANTIATE_TEST_SUITE_P(
    Poses, CarCrash,
    ::testing::Values(
        // Dropped onto its wheels: it settles and stands.
        Pose{"parked", "[0, 0.4, 0]", "[0, 30, 0]", "", ""},
        // A little tilted, it falls back onto its wheels; so does one dropped on its side in
        // the open (its weight sits low, on the wheels' side).
        Pose{"tipped_back_onto_its_wheels", "[0, 0.6, 0]", "[0, 0, 35]", "", ""},
        Pose{"rolled_back_off_its_side", "[0, 2, 0]", "[0, 0, 90]", "", ""},
        // Parked against a wall, touching it: standing on its wheels all the same.
        Pose{"parked_against_a_wall", "[-0.4, 0.3, 0]", "[0, 0, 0]", kWall, ""},
        Pose{"on_its_back", "[0, 2.5, 0]", "[0, 0, 180]", "", "Crashed: the car is on its back"},
        Pose{"on_its_side_against_a_wall", "[0, 1.1, 0]", "[0, 0, 90]", kSideWall, "Crashed: the car is on its side"},
        Pose{"beached_on_a_rock", "[0, 1.2, 0]", "[0, 0, 0]", kRock, "Crashed: the car is stuck"}),
    [](const auto& info) { return std::string(info.param.name); });

// How a body lies, from its up and forward axes, at the default 60°.
TEST(CrashPose, NamesTheWayTheVehicleLies) {
    struct Row {
        float upY, forwardY;
        CrashWatch::Pose pose;
    } rows[] = {
        {1, 0, CrashWatch::Pose::Upright},
        {0.6f, -0.8f, CrashWatch::Pose::Upright},     // 53° nose down: a steep slope, still upright
        {0.29f, -0.956f, CrashWatch::Pose::OnItsNose},  // 73° nose down, as the runway left it
        {0.3f, 0.95f, CrashWatch::Pose::OnItsTail},
        {-1, 0, CrashWatch::Pose::OnItsBack},
        {0.1f, 0.1f, CrashWatch::Pose::OnItsSide},
        {-0.4f, 0.2f, CrashWatch::Pose::OnItsSide},
    };
    for (const Row& r : rows) EXPECT_EQ(CrashWatch::PoseOf(r.upY, r.forwardY, 60), r.pose) << r.upY << " " << r.forwardY;
}

TEST(CrashPose, TheCauseNamesTheVehicleAndHowItLies) {
    EXPECT_EQ(CrashWatch::CrashCause(VehicleKind::Aeroplane, CrashWatch::Pose::OnItsNose),
              "Crashed: the plane is on its nose");
    EXPECT_EQ(CrashWatch::CrashCause(VehicleKind::Helicopter, CrashWatch::Pose::OnItsSide),
              "Crashed: the helicopter is on its side");
    EXPECT_EQ(CrashWatch::CrashCause(VehicleKind::Truck, CrashWatch::Pose::OnItsBack),
              "Crashed: the truck is on its back");
    EXPECT_EQ(CrashWatch::CrashCause(VehicleKind::Car, CrashWatch::Pose::Upright), "Crashed: the car is stuck");
}

}  // namespace
}  // namespace crash_watch_test
