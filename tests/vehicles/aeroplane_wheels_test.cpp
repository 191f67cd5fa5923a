// The aeroplane on its landing gear, in level 1's own scene: parked it stays where it is,
// at rest; at a low throttle it rolls down the runway; the air brakes stop a landing roll.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/platform/prefs.h"
#include "progress/Preferences.h"
#include "support/engine_fixture.h"
#include "vehicles/AeroplaneController.h"

namespace {

using engine::vec3;

const std::string kPlane = "Levels/Level01/Plane";
const std::string kThrottle = "Levels/Level01/Controls/Throttle";
// The gear holds the body this high above the ground (the level tool's standing height);
// the hull reaches 0.8 below the body's centre.
constexpr float kStandingHeight = 1.2f;
constexpr float kHullHalfHeight = 0.8f;

float Yaw(const engine::Transform& t) { return std::atan2(t.forward().x, t.forward().z) * engine::kRad2Deg; }
float Pitch(const engine::Transform& t) { return std::asin(std::clamp(t.forward().y, -1.0f, 1.0f)) * engine::kRad2Deg; }

class AeroplaneWheelsTest : public skyrun_test::EngineTest {
protected:
    // Level 1 from a fresh store, the briefing closed, the aeroplane standing on its wheels
    // at `position` facing `yaw` degrees, the throttle lever in the middle.
    void SetUp() override {
        engine::set_prefs(std::make_unique<engine::MemoryPrefStore>());
        Preferences::Instance()->Level(1);
        Preferences::Instance()->LevelUnlock(1);
        std::string err;
        ASSERT_TRUE(eng().load_build_order_file(std::string(SKYRUN_SCENES_DIR) + "/build.json", err)) << err;
        load("GamePlay");
        run(1.0);
        click("Canvas/pnMission/Card/btnClose");
        plane = obj(kPlane).get_component<AeroplaneController>();
        body = obj(kPlane).get_component<engine::Rigidbody>();
        ASSERT_NE(plane, nullptr);
        ASSERT_NE(body, nullptr);
        wheels = obj(kPlane).get_components_in_children<engine::WheelCollider>();
    }
    void Park(const vec3& position, float yaw) {
        engine::Transform& t = obj(kPlane).transform();
        t.set_position(position);
        t.set_rotation(engine::euler_to_quat({0, yaw, 0}));
        body->set_velocity(vec3(0.0f));
        body->set_angular_velocity(vec3(0.0f));
        set_ui_value(kThrottle, 0.5f);
    }
    engine::Transform& Tr() { return obj(kPlane).transform(); }
    int Grounded() const {
        int n = 0;
        for (auto* w : wheels) n += w->is_grounded() ? 1 : 0;
        return n;
    }
    float Speed() const { return glm::length(body->velocity()); }

    AeroplaneController* plane = nullptr;
    engine::Rigidbody* body = nullptr;
    std::vector<engine::WheelCollider*> wheels;
};

// --- parked ------------------------------------------------------------------------------

class ParkedOnItsWheels : public AeroplaneWheelsTest, public ::testing::WithParamInterface<float> {};

TEST_P(ParkedOnItsWheels, StaysAtRestForTenSecondsWithTheHullClearOfTheRunway) {
    const float yaw = GetParam();
    ASSERT_EQ(wheels.size(), 3u) << "a nose wheel and two mains";
    const vec3 start(0, kStandingHeight, 40);
    Park(start, yaw);
    float worst_drift = 0, worst_turn = 0, worst_tilt = 0;
    for (int i = 0; i < 600; ++i) {  // 10 s of frames
        frame();
        worst_drift = std::max(worst_drift, glm::length(Tr().position() - start));
        worst_turn = std::max(worst_turn, std::abs(engine::delta_angle(yaw, Yaw(Tr()))));
        worst_tilt = std::max(worst_tilt, std::abs(Pitch(Tr())));
    }
    EXPECT_LT(worst_drift, 0.03f);
    EXPECT_LT(worst_turn, 0.2f);
    EXPECT_LT(worst_tilt, 0.5f) << "it stands level";
    EXPECT_EQ(Grounded(), 3);
    EXPECT_GT(Tr().position().y - kHullHalfHeight, 0.3f) << "the hull stays clear of the runway";
    // Truly at rest, not a creep too slow to see.
    EXPECT_EQ(body->velocity(), vec3(0.0f));
    EXPECT_EQ(body->angular_velocity(), vec3(0.0f));
    EXPECT_EQ(plane->Throttle(), 0.0f);
}

// Facing along the runway, and turned across it (a rest that pulled the nose back to the
// world's forward axis would show there).
INSTANTIATE_TEST_SUITE_P(Headings, ParkedOnItsWheels, ::testing::Values(0.0f, 90.0f, -137.0f),
                         [](const auto& info) { return "Yaw" + std::to_string(static_cast<int>(std::abs(info.param))); });

// --- rolling -----------------------------------------------------------------------------

TEST_F(AeroplaneWheelsTest, RollsDownTheRunwayOnItsWheelsAtALowThrottle) {
    Park(vec3(0, kStandingHeight, 40), 0);
    run(1.0);
    // The lever a little above the middle: the throttle rises 0.03 a second, to 0.15 in 5 s,
    // where the lever goes back to the middle and the throttle holds. Sliding on its hull
    // (friction 0.6) the aeroplane would not move below a throttle of 0.3.
    set_ui_value(kThrottle, 0.6f);
    run(5.0);
    set_ui_value(kThrottle, 0.5f);
    EXPECT_GE(plane->Throttle(), 0.1f);
    EXPECT_LE(plane->Throttle(), 0.2f);
    run(5.0);
    const vec3 p = Tr().position();
    EXPECT_GT(p.z - 40, 40.0f) << "it rolled forward along the runway";
    EXPECT_LT(std::abs(p.x), 0.5f);
    EXPECT_LT(std::abs(engine::delta_angle(0, Yaw(Tr()))), 1.0f);
    EXPECT_NEAR(p.y, kStandingHeight, 0.1f) << "still on its wheels";
    EXPECT_EQ(Grounded(), 3);
    EXPECT_GT(body->velocity().z, 5.0f);
}

// --- braking -----------------------------------------------------------------------------

class LandingRoll : public AeroplaneWheelsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LandingRoll, TheAirBrakesStopItOnTheRunwayAndWithoutThemItRollsOn) {
    const bool brakes = GetParam();
    Park(vec3(0, kStandingHeight, 40), 0);
    run(0.5);
    // Up to speed on the runway, then the throttle shut: the lever at its end, then at its start.
    set_ui_value(kThrottle, 1.0f);
    run(3.0);
    set_ui_value(kThrottle, 0.0f);
    for (int i = 0; i < 600 && plane->Throttle() > 0; ++i) frame();
    ASSERT_EQ(plane->Throttle(), 0.0f);
    const float rolling = body->velocity().z;
    ASSERT_GT(rolling, 10.0f);
    ASSERT_EQ(Grounded(), 3);
    const float from = Tr().position().z;

    eng().input().set_button("Fire1", brakes);
    double stopped_at = -1;
    const double t0 = engine::time().now;
    for (int i = 0; i < 8 * 60; ++i) {
        frame();
        if (stopped_at < 0 && body->velocity() == vec3(0.0f)) stopped_at = engine::time().now - t0;
    }
    const float rolled = Tr().position().z - from;
    if (brakes) {
        ASSERT_GE(stopped_at, 0) << "still rolling at " << Speed() << " m/s";
        // About 0.4 g of wheel brakes and three times the drag: well inside what the speed
        // would carry it on its own.
        EXPECT_LT(stopped_at, rolling / 3.0f);
        EXPECT_LT(rolled, rolling * rolling / 5.0f);
        EXPECT_EQ(Grounded(), 3);
        EXPECT_LT(std::abs(Pitch(Tr())), 1.0f) << "it ends level on its wheels";
        EXPECT_LT(std::abs(engine::delta_angle(0, Yaw(Tr()))), 1.0f);
        EXPECT_NEAR(Tr().position().y, kStandingHeight, 0.05f);
        // Stopped, the brakes let go: it stays where it is.
        eng().input().set_button("Fire1", false);
        const vec3 parked = Tr().position();
        run(3.0);
        EXPECT_LT(glm::length(Tr().position() - parked), 0.01f);
        EXPECT_EQ(body->velocity(), vec3(0.0f));
    } else {
        EXPECT_LT(stopped_at, 0) << "it stopped without brakes";
        EXPECT_GT(body->velocity().z, rolling * 0.15f);
        EXPECT_GT(rolled, rolling * 3.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(AirBrakes, LandingRoll, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Held" : "Released"; });

}  // namespace
