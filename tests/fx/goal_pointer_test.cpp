// Where the next goal shows on the window, or the place at the window's edge that points to
// it, from the camera's own view and projection.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/fx/camera.h"
#include "engine/fx/goal_pointer.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

// Checks where a world-space goal lands in a window, or which inset edge point stands in for it,
// and how large it appears. Before each test the fixture loads a one-camera scene, and the tests
// pass that camera with a window size and goal to screen_pointer or screen_radius. Expected values
// are worked out by hand from the 60 degree vertical field of view, in pixels with y running down.
// Only the first test turns the camera.
class GoalPointerTest : public skyrun_test::EngineTest {
protected:
    void SetUp() override {
        add_scene_json("S", R"({"objects": [
          {"name": "Cam", "components": [{"type": "Camera", "fields": {"field_of_view": 60}}]}]})");
        load("S");
    }
    Camera& cam() { return *obj("Cam").get_component<Camera>(); }
};

TEST_F(GoalPointerTest, AGoalInViewIsWhereItIsDrawnAndOneOutOfViewIsOnTheInsetEdgeTowardsIt) {
    const vec2 window{1280, 720};
    const float margin = 70;
    // 20 m right at 100 m ahead: x = 640 (1 + 20 / (100 tan 30° · 16/9)).
    const float right20 = 640 * (1 + 20 / (100 * std::tan(glm::radians(30.0f)) * (16.0f / 9)));
    // A goal in front can still be out of view: {100, 0, 10} projects to about 9.7 half-widths
    // right of centre, so it is held at x = 1280 - 70 = 1210. Straight behind has no sideways or
    // vertical offset to follow, and the expected answer is the bottom edge.
    const struct {
        const char* what;
        float camera_yaw;
        vec3 goal;
        bool in_view;
        vec2 at;
        vec2 direction;  // checked when out of view
    } table[] = {
        {"straight ahead", 0, {0, 0, 100}, true, {640, 360}, {}},
        {"ahead, a little right", 0, {20, 0, 100}, true, {right20, 360}, {}},
        {"straight behind: down", 0, {0, 0, -100}, false, {640, 720 - margin}, {0, 1}},
        {"behind, to the left", 0, {-50, 0, -100}, false, {margin, 360}, {-1, 0}},
        {"off to the right, in front", 0, {100, 0, 10}, false, {1280 - margin, 360}, {1, 0}},
        {"high above, in front", 0, {0, 100, 10}, false, {640, margin}, {0, -1}},
        {"below, behind", 0, {0, -100, -10}, false, {640, 720 - margin}, {0, 1}},
        // Turned to look along +x, a goal along +z is on its left.
        {"camera turned right, goal ahead of the world", 90, {0, 0, 100}, false, {margin, 360}, {-1, 0}},
        {"camera turned right, goal along its view", 90, {100, 0, 0}, true, {640, 360}, {}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        // The rows share one camera, so the yaw is set even when it is 0; otherwise a row would
        // inherit the previous row's turn.
        obj("Cam").transform().set_euler_angles({0, row.camera_yaw, 0});
        const ScreenPointer p = screen_pointer(cam(), window, row.goal, margin);
        EXPECT_EQ(p.in_view, row.in_view);
        EXPECT_NEAR(p.at.x, row.at.x, 0.5f);
        EXPECT_NEAR(p.at.y, row.at.y, 0.5f);
        if (!row.in_view) {
            EXPECT_NEAR(p.direction.x, row.direction.x, 0.01f);
            EXPECT_NEAR(p.direction.y, row.direction.y, 0.01f);
        }
    }
}

TEST_F(GoalPointerTest, AnArrowOffACornerStaysOnTheInsetRectangleInTheGoalsDirection) {
    const vec2 window{800, 600};
    const float margin = 50;
    // Behind, right and up; and in front, far left and down.
    for (const vec3 goal : {vec3(40, 30, -100), vec3(-300, -200, 50)}) {
        const ScreenPointer p = screen_pointer(cam(), window, goal, margin);
        ASSERT_FALSE(p.in_view);
        EXPECT_NEAR(glm::length(p.direction), 1, 1e-4f);
        EXPECT_EQ(p.direction.x > 0, goal.x > 0);
        EXPECT_EQ(p.direction.y < 0, goal.y > 0) << "y runs down the window";
        const vec2 from_centre = p.at - window * 0.5f;
        // The inset half-extents are 350 and 250, and the larger ratio is 1 exactly on the
        // rectangle's edge: 350 right and 100 up gives max(1, 0.4) = 1.
        EXPECT_NEAR(std::max(std::abs(from_centre.x) / (400 - margin), std::abs(from_centre.y) / (300 - margin)), 1, 1e-3f)
            << "on the inset edge";
        // The 2D cross product is zero when the offset from the centre and the direction lie on
        // one line.
        EXPECT_NEAR(from_centre.x * p.direction.y - from_centre.y * p.direction.x, 0, 1e-2f) << "along its direction";
    }
}

TEST_F(GoalPointerTest, AGoalsSizeOnScreenGoesByItsDepthInTheView) {
    const vec2 window{1280, 720};
    // 10 m at 100 m ahead: 10 / (100 tan 30°) of half the window's height.
    const float at100 = 10 / (100 * std::tan(glm::radians(30.0f))) * 360;
    EXPECT_NEAR(screen_radius(cam(), window, {0, 0, 100}, 10), at100, 0.01f);
    EXPECT_NEAR(screen_radius(cam(), window, {0, 0, 50}, 10), 2 * at100, 0.01f) << "twice as near, twice as big";
    // The goal is about 104.4 m away but still 100 m deep, so the radius stays near 62.4 pixels;
    // dividing by distance would give about 59.7.
    EXPECT_NEAR(screen_radius(cam(), window, {30, 0, 100}, 10), at100, 0.01f) << "off to the side, the same depth";
    EXPECT_EQ(screen_radius(cam(), window, {0, 0, -100}, 10), 0) << "behind the camera";
}

}  // namespace
