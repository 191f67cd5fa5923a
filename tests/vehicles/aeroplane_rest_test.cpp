#include <gtest/gtest.h>

#include "engine/physics/physics.h"
#include "support/engine_fixture.h"
#include "vehicles/AeroplaneController.h"

using namespace engine;

namespace {

class ParkedAeroplaneTest : public skyrun_test::EngineTest {};

// A parked aeroplane with gravity on, throttle shut, resting on a runway box: the trace of
// contact velocity must not pull its nose round or into the ground.
TEST_F(ParkedAeroplaneTest, StaysLevelAndStillOnTheRunway) {
    add_scene_json("Runway", R"({"objects": [
      {"name": "Ground", "position": [0, -1, 0], "components": [{"type": "BoxCollider", "fields": {"size": [400, 2, 400]}}]},
      {"name": "Plane", "tag": "Plane", "position": [0, 0.8, 0], "components": [
        {"type": "Rigidbody", "fields": {"mass": 1, "drag": 0.2, "angular_drag": 0.05}},
        {"type": "BoxCollider", "fields": {"size": [6, 1.6, 8]}},
        {"type": "AeroplaneController"}]}]})");
    load("Runway");
    auto* plane = find_first<AeroplaneController>();
    ASSERT_NE(plane, nullptr);
    auto& tr = obj("Plane").transform();
    for (int i = 0; i < 180; ++i) {
        plane->Move(0, 0, 0, 0, false);  // what the input script passes with the stick at rest
        frame();
    }
    EXPECT_LT(angle_between(tr.rotation(), quat(1, 0, 0, 0)), 2.0f);
    EXPECT_NEAR(tr.position().y, 0.8f, 0.1f);
    EXPECT_LT(glm::length(vec3(tr.position().x, 0, tr.position().z)), 0.1f);
}

}  // namespace
