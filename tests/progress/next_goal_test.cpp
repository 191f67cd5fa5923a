// The HUD's next goal: the first ring or goal of the level's order still to reach, lit and
// pointed at, the next ones on the mini-map, and "Missed ring" when one is flown past.
#include <gtest/gtest.h>

#include <string>

#include "engine/fx/goal_pointer.h"
#include "engine/fx/mini_map.h"
#include "engine/look/mesh_renderer.h"
#include "progress/NextGoal.h"
#include "support/engine_fixture.h"
#include "vehicles/AeroplaneController.h"

namespace progress_test {
namespace {

std::string Ring(int n, float z) {
    return R"({"name": "Ring)" + std::to_string(n) + R"(", "tag": "Ring", "position": [0, 50, )" + std::to_string(z) +
           R"(], "components": [{"type": "BoxCollider", "fields": {"size": [16, 16, 4], "is_trigger": true}},
                                {"type": "MeshRenderer", "fields": {"shape": "torus", "color": [1, 0.8, 0.2, 1]}}]})";
}

class NextGoalTest : public skyrun_test::EngineTest {
protected:
    void SetUp() override {
        AeroplaneController::points = 0;
        add_scene_json("S", R"({"objects": [
          {"name": "Plane", "position": [0, 50, 0], "components": [
            {"type": "Rigidbody", "fields": {"is_kinematic": true, "use_gravity": false}},
            {"type": "BoxCollider", "fields": {"size": [4, 2, 6]}},
            {"type": "AeroplaneController"}]},
          {"name": "Camera", "components": [{"type": "FollowCamera", "fields": {"Target": "Plane"}}]},
          {"name": "Level", "components": [{"type": "GoalOrder", "fields": {"goals":
              ["./Ring1", "./Ring2", "./Ring3", "./Ring4", "./Ring5", "./Zone"], "recall": ["./Recall"]}}], "children": [)" +
                       Ring(1, 100) + "," + Ring(2, 200) + "," + Ring(3, 300) + "," + Ring(4, 400) + "," + Ring(5, 500) + R"(,
            {"name": "Zone", "position": [0, 0, 700], "components": [{"type": "MiniMapMarker"}]},
            {"name": "Recall", "active": false}]},
          {"name": "Map", "components": [{"type": "MiniMap", "fields": {"target": "Plane"}}]},
          {"name": "Hud", "components": [{"type": "GoalPointer"},
              {"type": "NextGoal", "fields": {"pointer": "Hud", "missed": "Hud/Missed"}}],
           "children": [{"name": "Missed", "active": false}]}]})");
        load("S");
        frame();
    }
    void TearDown() override { AeroplaneController::points = 0; }

    NextGoal& hud() { return *obj("Hud").get_component<NextGoal>(); }
    std::string next() {
        const engine::GameObject* g = hud().Next();
        return g ? g->name : "";
    }
    // Flies the plane in a straight line, 2 m a frame.
    void fly_to(engine::vec3 to) {
        engine::GameObject& plane = obj("Plane");
        for (;;) {
            const engine::vec3 at = plane.transform().position(), d = to - at;
            const float len = glm::length(d);
            plane.transform().set_position(len <= 2 ? to : at + d / len * 2.0f);
            frame();
            if (len <= 2) return;
        }
    }
    engine::vec4 color_of(const std::string& path) { return obj(path).get_component<engine::MeshRenderer>()->color; }
};

TEST_F(NextGoalTest, TheNextGoalMovesOnAsRingsArePassedAndAMissSaysSoWhileAPassDoesNot) {
    const engine::vec4 gold{1, 0.8f, 0.2f, 1};
    ASSERT_EQ(next(), "Ring1");
    EXPECT_EQ(obj("Hud").get_component<engine::GoalPointer>()->target.get(), find("Level/Ring1"));
    EXPECT_EQ(color_of("Level/Ring1"), hud().highlight) << "the next ring glows";
    EXPECT_EQ(color_of("Level/Ring2"), gold);
    const auto& route = obj("Map").get_component<engine::MiniMap>()->route;
    ASSERT_EQ(route.size(), 3u) << "the next three goals on the map";
    EXPECT_EQ(route[0], engine::vec3(0, 50, 100));
    EXPECT_EQ(route[2], engine::vec3(0, 50, 300));

    // Through the middle of ring 1: passed, no word.
    fly_to({0, 50, 150});
    EXPECT_EQ(AeroplaneController::points, 10);
    EXPECT_EQ(next(), "Ring2");
    EXPECT_EQ(color_of("Level/Ring2"), hud().highlight);
    EXPECT_EQ(hud().Misses(), 0);
    EXPECT_FALSE(active("Hud/Missed"));

    // Past ring 2 twenty metres to its side: a miss, once the moment for its trigger is gone.
    fly_to({25, 50, 180});
    fly_to({25, 50, 204});
    EXPECT_EQ(next(), "Ring2") << "not yet: the crossing's trigger may still land";
    frames(20);
    EXPECT_EQ(hud().Misses(), 1);
    EXPECT_TRUE(active("Hud/Missed"));
    EXPECT_EQ(next(), "Ring3");
    EXPECT_EQ(color_of("Level/Ring2"), gold) << "the missed ring goes back to its own colour";
    EXPECT_EQ(route.front(), engine::vec3(0, 50, 300));

    // Ring 3 through its edge (the plane's wing in the opening, its centre just outside).
    fly_to({9, 50, 280});
    fly_to({9, 50, 320});
    frames(20);
    EXPECT_EQ(AeroplaneController::points, 20);
    EXPECT_EQ(hud().Misses(), 1) << "a pass is no miss";
    EXPECT_EQ(next(), "Ring4");
    run(1.5);
    EXPECT_FALSE(active("Hud/Missed")) << "the word shows for a moment";

    // Round ring 4 far out (a crossing 300 m away is no pass of it), then through ring 5:
    // passing a later ring first misses ring 4.
    fly_to({300, 50, 350});
    fly_to({300, 50, 450});
    fly_to({0, 50, 470});
    EXPECT_EQ(hud().Misses(), 1);
    EXPECT_EQ(next(), "Ring4");
    fly_to({0, 50, 530});
    EXPECT_EQ(hud().Misses(), 2);
    EXPECT_TRUE(active("Hud/Missed"));
    EXPECT_EQ(next(), "Zone") << "a goal with a marker comes next";
    EXPECT_EQ(route.size(), 1u);

    // The zone reached (its marker taken off): nothing is next, nothing is pointed at.
    obj("Level/Zone").get_component<engine::MiniMapMarker>()->remove_now();
    frames(2);
    EXPECT_EQ(next(), "");
    EXPECT_EQ(obj("Hud").get_component<engine::GoalPointer>()->target.get(), nullptr);
    EXPECT_TRUE(route.empty());
}

TEST_F(NextGoalTest, AGateSendingThePilotBackForPointsMakesTheMissedRingsTheGoalsAgain) {
    fly_to({25, 50, 80});
    fly_to({25, 50, 104});  // beside ring 1
    frames(20);
    ASSERT_EQ(hud().Misses(), 1);
    fly_to({0, 50, 220});  // through ring 2
    ASSERT_EQ(next(), "Ring3");

    obj("Level/Recall").set_active(true);  // "Fly back through the rings!"
    frame();
    EXPECT_EQ(next(), "Ring1");
    fly_to({0, 50, 320});  // through ring 3 meanwhile: no miss while sent back
    EXPECT_EQ(hud().Misses(), 1);
    obj("Level/Recall").set_active(false);
    run(2.0);
    EXPECT_EQ(next(), "Ring1") << "still wanted once the message has gone";
    EXPECT_EQ(hud().Misses(), 1);
    EXPECT_FALSE(active("Hud/Missed"));

    fly_to({0, 50, 60});  // back through ring 1
    EXPECT_EQ(AeroplaneController::points, 30);
    EXPECT_EQ(next(), "Ring4");
    EXPECT_EQ(hud().Misses(), 1);
}

}  // namespace
}  // namespace progress_test
