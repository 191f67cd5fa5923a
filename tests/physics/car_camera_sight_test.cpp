// The driving camera keeps in front of what its line-of-sight mask names: a wall between the
// point it looks at and its place pulls it in along that line, at once, to its clearance
// short of the wall; it eases back out when the way is clear.
#include <gtest/gtest.h>

#include "engine/physics/physics.h"
#include "engine/vehicle/car_camera.h"
#include "support/engine_fixture.h"

using namespace engine;
using skyrun_test::EngineTest;

namespace {

// A body facing +z at the origin (held still), its camera 6 behind and 2 above it looking at
// 1 above it, and a wall on layer 8 across the camera's way 3 behind the body.
const char* kScene = R"({"objects": [
    {"name": "Car", "components": [
        {"type": "Rigidbody", "fields": {"use_gravity": false, "constraints": "FreezeAll"}},
        {"type": "BoxCollider", "fields": {"size": [1.8, 1, 4]}}]},
    {"name": "Wall", "layer": 8, "position": [0, 0, -3.5], "components": [
        {"type": "BoxCollider", "fields": {"size": [20, 20, 1]}}]},
    {"name": "Camera", "position": [0, 2, -6], "components": [
        {"type": "CarCamera", "fields": {"target": "Car", "distance": 6, "height": 2, "look_height": 1,
                                          "smoothing": 0, "line_of_sight_mask": [8], "clearance": 0.4}}]}]})";

class CarCameraSight : public EngineTest {
protected:
    void SetUp() override {
        add_scene_json("S", kScene);
        load("S");
        cam = obj("Camera").get_component<CarCamera>();
    }
    vec3 At() { return obj("Camera").transform().position(); }
    CarCamera* cam = nullptr;
};

TEST_F(CarCameraSight, AWallOnAMaskedLayerPullsTheCameraToItsClearanceOnTheSameLine) {
    frame();
    const vec3 pivot(0, 1, 0);
    const vec3 normal(0, 2, -6);
    const vec3 dir = glm::normalize(normal - pivot);
    // The wall's near face is at z = -3; along the line that is this far from the pivot:
    const float to_wall = 3.0f / -dir.z;
    const vec3 want = pivot + dir * (to_wall - 0.4f);
    EXPECT_TRUE(cam->pulled_in());
    EXPECT_NEAR(glm::length(At() - want), 0, 1e-3) << At().x << " " << At().y << " " << At().z;
    // Still looking at the car.
    EXPECT_GT(glm::dot(obj("Camera").transform().forward(), glm::normalize(pivot - At())), 0.999f);
}

TEST_F(CarCameraSight, WallsOnOtherLayersTriggersAndAnEmptyMaskLeaveTheCameraWhereItWouldBe) {
    const struct {
        const char* what;
        int layer;
        bool trigger;
        unsigned mask;
    } rows[] = {
        {"a wall on a layer the mask leaves out", 3, false, 1u << 8},
        {"a trigger volume on the masked layer", 8, true, 1u << 8},
        {"the empty mask", 8, false, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        obj("Wall").layer = r.layer;
        obj("Wall").get_component<BoxCollider>()->is_trigger = r.trigger;
        obj("Wall").get_component<BoxCollider>()->refresh();
        cam->line_of_sight_mask.bits = r.mask;
        frames(2);
        EXPECT_FALSE(cam->pulled_in());
        EXPECT_NEAR(glm::length(At() - vec3(0, 2, -6)), 0, 1e-3);
    }
}

TEST_F(CarCameraSight, OnceTheWayIsClearItEasesBackOut) {
    cam->smoothing = 2;
    frame();
    const float pulled = glm::length(At() - vec3(0, 1, 0));
    obj("Wall").set_active(false);
    frame();
    const float next = glm::length(At() - vec3(0, 1, 0));
    EXPECT_GT(next, pulled);
    EXPECT_LT(next, pulled + 0.5f) << "eased, not snapped";
    run(4.0);
    EXPECT_NEAR(glm::length(At() - vec3(0, 2, -6)), 0, 0.01);
    EXPECT_FALSE(cam->pulled_in());
    // The wall back: the camera is in front of it in the very next frame.
    obj("Wall").set_active(true);
    frame();
    EXPECT_TRUE(cam->pulled_in());
    EXPECT_GT(At().z, -3.0f);
}

}  // namespace
