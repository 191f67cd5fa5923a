// WaterVolume: a trigger box of water that holds up what floats in it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "support/engine_fixture.h"

namespace {

using engine::vec3;

// A pool 20 m deep (its surface at y = 0) over a floor, and a ball at `y`.
std::string Pool(float buoyancy, float drag, float y, bool gravity = true, bool with_box = true) {
    char s[2048];
    std::snprintf(s, sizeof s, R"({"objects": [
      {"name": "Floor", "position": [0, -30, 0], "components": [{"type": "BoxCollider", "fields": {"size": [200, 2, 200]}}]},
      {"name": "Water", "tag": "Water", "position": [0, -10, 0], "components": [
        %s
        {"type": "WaterVolume", "fields": {"buoyancy": %g, "drag": %g, "angular_drag": 1}}]},
      {"name": "Ball", "position": [0, %g, 0], "components": [
        {"type": "Rigidbody", "fields": {"mass": 3, "drag": 0.1, "use_gravity": %s}},
        {"type": "SphereCollider", "fields": {"radius": 0.4}}]}]})",
                  with_box ? R"({"type": "BoxCollider", "fields": {"size": [100, 20, 100], "is_trigger": true}},)" : "",
                  buoyancy, drag, y, gravity ? "true" : "false");
    return s;
}

class WaterVolumeTest : public skyrun_test::EngineTest {
protected:
    void Build(const std::string& json) {
        add_scene_json("Pool" + std::to_string(++scenes_), json);
        load("Pool" + std::to_string(scenes_));
        ball = &obj("Ball");
        body = ball->get_component<engine::Rigidbody>();
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) frame(eng().time().fixed_delta);
    }
    float Y() const { return ball->transform().position().y; }
    engine::GameObject* ball = nullptr;
    engine::Rigidbody* body = nullptr;
    int scenes_ = 0;
};

struct Float {
    float buoyancy;
    float low, high;  // where the ball, let go at rest 8 m down, is 2 s later
};

class Buoyancy : public WaterVolumeTest, public ::testing::WithParamInterface<Float> {};

TEST_P(Buoyancy, OneFloatsLevelMoreRisesToTheSurfaceLessSinksSlowly) {
    const Float& f = GetParam();
    Build(Pool(f.buoyancy, 0.5f, -8));
    Steps(100);
    EXPECT_GE(Y(), f.low) << "buoyancy " << f.buoyancy;
    EXPECT_LE(Y(), f.high) << "buoyancy " << f.buoyancy;
}

INSTANTIATE_TEST_SUITE_P(
    Shares, Buoyancy,
    // With drag 0.6 in all (the ball's and the water's), half of gravity's pull takes it
    // (4.9 / 0.6)·(2 - (1 - e^-1.2) / 0.6) = 6.8 m in 2 s, all of it twice as far.
    ::testing::Values(Float{1.0f, -8.001f, -7.999f},  // held exactly where it was
                      Float{1.5f, -2.0f, -0.5f},      // rising at half of gravity
                      Float{0.5f, -15.5f, -14.0f},    // sinking at half of gravity
                      Float{0.0f, -23.0f, -21.0f}),   // no lift: only the drag slows it
    [](const auto& info) { return "Buoyancy" + std::to_string(static_cast<int>(info.param.buoyancy * 10)); });

TEST_F(WaterVolumeTest, AboveTheWaterItFallsFreelyAndTheWaterCatchesIt) {
    Build(Pool(1.0f, 2.0f, 10));
    // One second in the air: no lift, no water drag (its own drag 0.1 only).
    Steps(50);
    EXPECT_NEAR(Y(), 10 - 0.5f * 9.81f, 0.3f);
    float deepest = Y();
    for (int i = 0; i < 500; ++i) {
        Steps(1);
        deepest = std::min(deepest, Y());
    }
    // In: the fall is caught within a few metres, and it ends at rest where it floats.
    EXPECT_LT(deepest, -0.5f);
    EXPECT_GT(deepest, -8.0f);
    EXPECT_LT(glm::length(body->velocity()), 0.05f);
    EXPECT_LT(Y(), 0.5f);
    EXPECT_GT(Y(), -8.0f);
}

TEST_F(WaterVolumeTest, TheWaterSlowsWhatMovesThroughIt) {
    // Two runs, the same push across the water: with its drag, and without.
    float speeds[2];
    for (int run = 0; run < 2; ++run) {
        Build(Pool(1.0f, run == 0 ? 2.0f : 0.0f, -8));
        body->set_velocity(vec3(10, 0, 0));
        Steps(50);
        speeds[run] = body->velocity().x;
        EXPECT_NEAR(Y(), -8.0f, 0.01f) << "held at its depth";
    }
    // Its own drag alone: 10 / 1.002^50 = 9.05; with the water's 2 as well, 10 / 1.042^50 = 1.3.
    EXPECT_NEAR(speeds[1], 10 / std::pow(1 + 0.1f * 0.02f, 50), 0.05f);
    EXPECT_NEAR(speeds[0], 10 / std::pow(1 + 2.0f * 0.02f, 50) / std::pow(1 + 0.1f * 0.02f, 50), 0.1f);
}

TEST_F(WaterVolumeTest, ABodyThatGravityDoesNotPullIsNotPushedUp) {
    Build(Pool(1.0f, 0.5f, -8, /*gravity=*/false));
    Steps(250);
    EXPECT_FLOAT_EQ(Y(), -8.0f);
}

TEST_F(WaterVolumeTest, WithoutItsBoxItHoldsNothingUpAndSaysSoOnce) {
    Build(Pool(1.0f, 0.5f, -8, true, /*with_box=*/false));
    Steps(50);
    EXPECT_LT(Y(), -8 - 4.0f) << "it sank as in no water at all";
    EXPECT_EQ(count_logged("physics: WaterVolume on 'Water' needs a BoxCollider; it holds nothing up"), 1);
}

TEST_F(WaterVolumeTest, ContainsIsTheBoxInTheObjectsOwnAxes) {
    add_scene_json("Tilted", R"({"objects": [
      {"name": "Water", "position": [5, 0, 0], "rotation": [0, 90, 0], "scale": [2, 1, 1], "components": [
        {"type": "BoxCollider", "fields": {"size": [4, 2, 10], "center": [0, -1, 0], "is_trigger": true}},
        {"type": "WaterVolume"}]}]})");
    load("Tilted");
    auto* water = obj("Water").get_component<engine::WaterVolume>();
    // Turned a quarter round, its 10 m (local z) lie along world x; its 4 m, doubled, along z.
    EXPECT_TRUE(water->contains({5 + 4.9f, -1, 0}));
    EXPECT_FALSE(water->contains({5 + 5.1f, -1, 0}));
    EXPECT_TRUE(water->contains({5, -1, 3.9f}));
    EXPECT_FALSE(water->contains({5, -1, 4.1f}));
    EXPECT_TRUE(water->contains({5, -1.9f, 0}));
    EXPECT_FALSE(water->contains({5, 0.1f, 0}));
}

}  // namespace
