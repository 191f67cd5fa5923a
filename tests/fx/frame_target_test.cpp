// The end view keeps the vehicle in the picture, and shows a stand-in where the landing goal
// hid the flying one.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/fx/frame_target.h"
#include "engine/look/mesh_renderer.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

// Loads a small level and checks where FrameTarget puts its camera and what it shows when the
// target is hidden. SetUp leaves EndView inactive, so each test first sets the scene up as a
// level's end would, then activates EndView and runs one frame before reading any transform. The
// tests look at the result through the camera's position, the angle from off_axis and the object
// returned by stand_in.
class FrameTargetTest : public skyrun_test::EngineTest {
protected:
    void SetUp() override {
        // On the ground the camera starts about 404 units from the plane (60 across, 400 along),
        // far beyond max_distance, so the distance check can't pass unless the camera is moved.
        add_scene_json("S", R"({"objects": [{"name": "Level", "children": [
          {"name": "Plane", "position": [0, 1, 400], "rotation": [0, 90, 0], "children": [
            {"name": "Model", "components": [{"type": "MeshRenderer", "fields": {"shape": "aeroplane", "color": [0.2, 0.4, 0.9]}}]}]},
          {"name": "EndView", "active": false, "position": [60, 25, 0], "components": [
            {"type": "FrameTarget", "fields": {"target": "Level/Plane", "max_distance": 50, "height": 18, "smooth": 0}}]}]}]})");
        load("S");
        frame();
    }
    // Degrees between where the camera looks and the line to `p`.
    float off_axis(const vec3& p) {
        const Transform& cam = obj("Level/EndView").transform();
        const vec3 f = cam.rotation() * vec3(0, 0, 1);
        // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN
        // and every comparison fails; the clamp prevents that. `p` must differ from the camera's
        // position, or normalize has no direction to return.
        return glm::degrees(std::acos(glm::clamp(glm::dot(f, glm::normalize(p - cam.position())), -1.0f, 1.0f)));
    }
};

TEST_F(FrameTargetTest, TheCameraComesWithinReachAndLooksAtTheVehicle) {
    obj("Level/EndView").set_active(true);
    frame();
    const vec3 plane = obj("Level/Plane").transform().position();
    const vec3 cam = obj("Level/EndView").transform().position();
    // Reach is measured on the ground only; height is checked apart, as 1 + 18 = 19.
    EXPECT_NEAR(std::hypot(cam.x - plane.x, cam.z - plane.z), 50, 0.01);
    EXPECT_NEAR(cam.y, plane.y + 18, 0.01);
    EXPECT_LT(off_axis(plane), 0.5f);
    EXPECT_EQ(obj("Level/EndView").get_component<FrameTarget>()->stand_in(), nullptr) << "the plane is on show";
}

TEST_F(FrameTargetTest, AHiddenVehicleIsShownByAStandInWhereItStood) {
    // As a landing goal does: the aeroplane goes, the end view comes.
    obj("Level/Plane").set_active(false);
    obj("Level/EndView").set_active(true);
    frame();
    GameObject* parked = obj("Level/EndView").get_component<FrameTarget>()->stand_in();
    ASSERT_NE(parked, nullptr);
    EXPECT_EQ(parked->parent(), &obj("Level")) << "it goes with the level";
    EXPECT_NEAR(glm::distance(parked->transform().position(), vec3(0, 1, 400)), 0, 1e-3);
    const auto shapes = parked->get_components_in_children<MeshRenderer>();
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0]->shape, "aeroplane");
    EXPECT_EQ(shapes[0]->color, vec4(0.2f, 0.4f, 0.9f, 1));
    EXPECT_NEAR(glm::distance(shapes[0]->transform().rotation() * vec3(0, 0, 1), vec3(1, 0, 0)), 0, 1e-3)
        << "facing the way the aeroplane faced";
    EXPECT_LT(off_axis(parked->transform().position()), 0.5f);
    // Shown again, the camera keeps the one stand-in.
    obj("Level/EndView").set_active(false);
    obj("Level/EndView").set_active(true);
    frame();
    EXPECT_EQ(obj("Level").get_components_in_children<FrameTarget>().size(), 1u);
    EXPECT_EQ(obj("Level/EndView").get_component<FrameTarget>()->stand_in(), parked);
}

}  // namespace
