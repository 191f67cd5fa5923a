// Town traffic: a car going round a closed loop of points at a steady speed, facing where it
// goes, and shoving what stands in its way (with a contact reported, as for any body).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/vehicle/traffic_loop.h"
#include "support/engine_fixture.h"

using namespace engine;
using skyrun_test::EngineTest;

namespace {

// A 40 x 20 loop driven clockwise seen from above: north along x = 0, east along z = 20,
// south along x = 40, west along z = 0.
const char* kScene = R"({"objects": [
    {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [400, 1, 400]}}]},
    {"name": "Traffic", "components": [
        {"type": "Rigidbody", "fields": {"is_kinematic": true, "use_gravity": false}},
        {"type": "BoxCollider", "fields": {"size": [1.8, 1.4, 4.2], "center": [0, 0.7, 0]}},
        {"type": "TrafficLoop", "fields": {"points": [[0, 0, 0], [0, 0, 20], [40, 0, 20], [40, 0, 0]],
                                            "speed": 10, "start": 5}},
        {"type": "PhysicsProbe"}]},
    {"name": "Crate", "position": [0, 0.6, 14], "components": [
        {"type": "Rigidbody", "fields": {"mass": 50}}, {"type": "BoxCollider", "fields": {"size": [1.2, 1.2, 1.2]}}]}]})";

class TrafficLoopTest : public EngineTest {
protected:
    void SetUp() override {
        add_scene_json("S", kScene);
        load("S");
        loop = obj("Traffic").get_component<TrafficLoop>();
    }
    TrafficLoop* loop = nullptr;
};

TEST_F(TrafficLoopTest, PosesAlongTheLoopWrapRoundAndFaceTheWayOfTravel) {
    EXPECT_FLOAT_EQ(loop->length(), 120);
    const struct {
        float s;
        vec3 at;
        float yaw;
    } rows[] = {
        {0, {0, 0, 0}, 0},        {5, {0, 0, 5}, 0},      {30, {10, 0, 20}, 90},
        {70, {40, 0, 10}, 180},   {110, {10, 0, 0}, -90}, {125, {0, 0, 5}, 0},  // once round and on
        {-10, {10, 0, 0}, -90},   // backwards from the start
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.s);
        vec3 p;
        float yaw = 0;
        loop->pose_at(r.s, p, yaw);
        EXPECT_NEAR(glm::length(p - r.at), 0, 1e-4);
        EXPECT_NEAR(delta_angle(yaw, r.yaw), 0, 1e-3);
    }
}

TEST_F(TrafficLoopTest, StartsAtItsStartAndGoesRoundAtItsSpeed) {
    frame();
    EXPECT_NEAR(obj("Traffic").transform().position().z, 5, 0.3);
    run(2.0);  // 20 units on: past the first corner, 5 along the top side
    const vec3 p = obj("Traffic").transform().position();
    EXPECT_NEAR(loop->travelled(), 25, 0.5);
    EXPECT_NEAR(p.z, 20, 1e-3);
    EXPECT_NEAR(p.x, 5, 0.5);
    EXPECT_NEAR(delta_angle(obj("Traffic").transform().euler_angles().y, 90), 0, 0.1);
    run(12.0);  // once round: 120 units in 12 s
    EXPECT_NEAR(loop->travelled(), 25, 0.5);
}

// The points are a plain field: a loop given new points (more of them, and longer legs)
// drives on the new ones from the next step.
TEST_F(TrafficLoopTest, NewPointsAreDrivenFromTheNextStep) {
    run(1.0);
    loop->points = {{100, 0, 0}, {100, 0, 50}, {100, 0, 100}, {160, 0, 100}, {160, 0, 0}};
    run(0.1);
    EXPECT_FLOAT_EQ(loop->length(), 320);
    const vec3 p = obj("Traffic").transform().position();
    EXPECT_NEAR(p.x, 100, 1e-3) << "on the new loop's first side";
    EXPECT_NEAR(p.z, loop->travelled(), 1e-3);
}

TEST_F(TrafficLoopTest, ItShovesWhatStandsInItsWayAndReportsTheContact) {
    // The crate stands on the first side, 9 units ahead of the start.
    run(1.5);
    EXPECT_TRUE(logged("Traffic:begin:Crate:Untagged"));
    EXPECT_GT(obj("Crate").transform().position().z, 15.0f) << "pushed along";
}

}  // namespace
