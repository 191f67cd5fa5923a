// The chase camera, the level's camera/map hand-over and the control-panel switch.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/fx/camera.h"
#include "engine/fx/mini_map.h"
#include "engine/physics/physics.h"
#include "engine/vehicle/car_camera.h"
#include "vehicle_fixture.h"
#include "vehicles/ControllerSwitching.h"
#include "vehicles/FollowCamera.h"
#include "vehicles/testingAssignPlayerToCamera.h"

namespace vehicles_test {
namespace {

using engine::vec3;

// Drives the camera scripts through small scenes built in code. Each test places a car and a
// camera, runs frames and compares the camera's transform and lens with values worked out by hand.
// The first fixture covers the chase camera, from its resting place and lag to walls and fixed
// views. A second one covers the start-up script that gives the camera and map their target, and a
// last test covers the panel switch. Table tests call Fresh() before Build in every row, and Build
// then points the fixture's members at the new components.
class FollowCameraTest : public VehicleTest {
protected:
    void Build(vec3 velocity = vec3(0.0f)) {
        auto& car = Make("Car");
        car_body = &FloatingBody(car);
        car_body->set_velocity(velocity);
        auto& cam_obj = Make("Camera");
        cam = &cam_obj.add_component<engine::Camera>();
        follow = &cam_obj.add_component<FollowCamera>();
        follow->Target = &car;
    }
    engine::Transform& CamTr() { return obj("Camera").transform(); }
    engine::Rigidbody* car_body = nullptr;
    engine::Camera* cam = nullptr;
    FollowCamera* follow = nullptr;
};

TEST_F(FollowCameraTest, FieldOfViewWidensWithSpeed) {
    struct Row {
        float speed, fov;
    };
    // The lens is 60 degrees plus a tenth of the speed, capped at 90, which 300 reaches exactly.
    // The speed is first rounded to a whole number with halves going to the even one: 44.5 counts
    // as 44 and gives 64.4, while 45.5 counts as 46 and gives 64.6.
    const Row rows[] = {{0, 60}, {45, 64.5f}, {44.5f, 64.4f}, {45.5f, 64.6f}, {300, 90}, {1000, 90}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.speed);
        Fresh();
        Build(vec3(0, 0, r.speed));
        frame();
        EXPECT_NEAR(cam->field_of_view, r.fov, 1e-4);
    }
}

// The camera sits 5 units from a pivot 1 above the car, pitched down by 20 degrees. That gives y =
// 1 + 5 sin 20 = 2.71 and z = -5 cos 20 = -4.70.
TEST_F(FollowCameraTest, WithTheDefaultsItSitsBehindAndAboveTheVehicle) {
    Build();
    frame();
    const vec3 p = CamTr().position();
    EXPECT_NEAR(p.x, 0, 1e-4);
    EXPECT_NEAR(p.y, 2.71f, 0.005f);
    EXPECT_NEAR(p.z, -4.70f, 0.005f);
    const vec3 e = CamTr().euler_angles();
    EXPECT_NEAR(e.x, 20, 1e-3);  // looks down at the fixed angle
}

TEST_F(FollowCameraTest, ItFollowsTheHeadingTheShorterWayWithALag) {
    Build();
    // This frame settles the camera at yaw 0 behind the car, so the turn below starts from a known
    // heading.
    frame();
    obj("Car").transform().set_euler_angles(vec3(0, 190, 0));  // 170° to the left
    run(0.1);
    const float yaw = CamTr().euler_angles().y;
    EXPECT_GT(yaw, 300.0f);  // swinging left, through 359
    EXPECT_LT(yaw, 359.0f);
    run(3.0);
    EXPECT_NEAR(CamTr().euler_angles().y, 190.0f, 0.5f);
    // Behind the car's new heading, still pitched and level.
    const vec3 p = CamTr().position();
    // Rotating the world's backward axis by the camera's own pitch and yaw gives the direction
    // from the pivot to the camera. At distance 5 from the pivot, that is where the camera must
    // end up.
    const vec3 back = engine::euler_to_quat(vec3(20, 190, 0)) * vec3(0, 0, -1);
    EXPECT_NEAR(glm::length(p - (vec3(0, 1, 0) + back * 5.0f)), 0, 0.05f);
    EXPECT_NEAR(CamTr().euler_angles().z, 0, 1e-3);
}

TEST_F(FollowCameraTest, OnlyWallsOnMaskedLayersPullTheCameraIn) {
    struct Row {
        const char* what;
        engine::LayerMask mask;
        bool pulled;
    };
    const Row rows[] = {
        {"the wall's layer", engine::LayerMask::of({8}), true},
        {"another layer", engine::LayerMask::of({9}), false},
        {"the default empty mask", engine::LayerMask{}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Fresh();
        Build();
        auto& wall = Make("Wall");
        wall.layer = 8;
        wall.transform().set_position(vec3(0, 1, -2.5f));
        wall.add_component<engine::BoxCollider>().size = vec3(20, 20, 0.2f);  // face at z = -2.4
        // The mask selects by layer number, so the same wall on layer 8 blocks the view in the
        // first row only.
        follow->lineOfSightMask = r.mask;
        frame();
        const vec3 back = engine::euler_to_quat(vec3(20, 0, 0)) * vec3(0, 0, -1);
        // The line from the pivot slopes, so it meets the face 2.4 behind at 2.4 / cos 20 = 2.55
        // units along. Without a hit the full distance of 5 remains.
        const float d = r.pulled ? 2.4f / -back.z : 5.0f;
        EXPECT_NEAR(glm::length(CamTr().position() - (vec3(0, 1, 0) + back * d)), 0, 1e-3);
        // Asking the method directly, with the pivot and a unit direction, must give the same
        // distance that the frame used.
        EXPECT_NEAR(follow->AdjustLineOfSight(vec3(0, 1, 0), back), d, 1e-3);
    }
}

// Index 0 is the chase camera and index n is entry n - 1 of cameraSwitchView. One more press after
// the last view wraps to 0, so with an empty list a press stays at 0.
TEST_F(FollowCameraTest, TheCameraButtonCyclesThroughTheViewsAndBack) {
    for (int views : {0, 1, 3}) {
        SCOPED_TRACE(views);
        Fresh();
        Build();
        for (int i = 0; i < views; ++i) {
            auto& v = Make("View" + std::to_string(i));
            v.transform().set_position(vec3(10.0f * (i + 1), 3, 0));
            follow->cameraSwitchView.push_back(&v);
        }
        frame();
        for (int press = 1; press <= views; ++press) {
            follow->CameraSwitch();
            EXPECT_EQ(follow->SwitchIndex(), press);
            frame();
            // The position is compared exactly: a fixed view takes over the place within one
            // frame, unlike the rotation, which eases in.
            EXPECT_EQ(CamTr().position(), vec3(10.0f * press, 3, 0));
        }
        follow->CameraSwitch();
        EXPECT_EQ(follow->SwitchIndex(), 0);
        frame();
        EXPECT_NEAR(CamTr().position().z, -4.70f, 0.005f);
    }
}

TEST_F(FollowCameraTest, AFixedViewTurnsTheCameraTowardsItsRotation) {
    Build(vec3(0, 0, 45));
    auto& v = Make("View");
    v.transform().set_euler_angles(vec3(0, 90, 0));
    follow->cameraSwitchView.push_back(&v);
    frame();
    follow->CameraSwitch();
    frame();
    const float first = engine::angle_between(CamTr().rotation(), v.transform().rotation());
    // More than a degree is still left after one frame, which shows that the rotation is eased and
    // not copied.
    EXPECT_GT(first, 1.0f);
    run(3.0);
    EXPECT_LT(engine::angle_between(CamTr().rotation(), v.transform().rotation()), 0.5f);
    EXPECT_NEAR(cam->field_of_view, 64.5f, 1e-4);  // the lens still follows the speed
}

TEST_F(FollowCameraTest, TheCameraButtonIsBindableByName) {
    // The scene lists the car itself as the only extra view, so the first click gives index 1 and
    // the second wraps to 0. Reading the distance of 7 back confirms that the fields were loaded
    // too.
    add_scene_json("Bound", R"({"objects": [
        {"name": "Car", "components": [{"type": "Rigidbody", "fields": {"use_gravity": false}}]},
        {"name": "Cam", "components": [{"type": "Camera"}, {"type": "FollowCamera", "fields": {
            "Target": "Car", "cameraSwitchView": ["Car"], "lineOfSightMask": [8], "distance": 7}}]},
        {"name": "Btn", "components": [{"type": "Button", "fields": {"on_click": [
            {"target": "Cam", "component": "FollowCamera", "call": "CameraSwitch"}]}}]}]})");
    load("Bound");
    frame();
    auto* f = obj("Cam").get_component<FollowCamera>();
    EXPECT_EQ(f->distance, 7);
    click("Btn");
    EXPECT_EQ(f->SwitchIndex(), 1);
    click("Btn");
    EXPECT_EQ(f->SwitchIndex(), 0);
}

// --- hand-over at level start -----------------------------------------------------------

class AssignTest : public VehicleTest {
protected:
    void Build(bool truck, bool cars) {
        auto& cam = Make("DriveCamera");
        car_cam = &cam.add_component<engine::CarCamera>();
        auto& map_obj = Make("Map");
        map = &map_obj.add_component<engine::MiniMap>();
        auto& car = Make("Car");
        auto& second = Make("SecondCar");
        second_body = &FloatingBody(second);
        // The second car starts out moving, so a freeze shows in its velocity as well as in its
        // constraints.
        second_body->set_velocity(vec3(3, 0, 0));
        auto& a = Make("Assign").add_component<testingAssignPlayerToCamera>();
        a.camera = &cam;
        a.map = &map_obj;
        a.player = &car;
        a.target = &car;
        a.SecondCar = &second;
        a.Truck = truck;
        a.Cars = cars;
    }
    engine::CarCamera* car_cam = nullptr;
    engine::MiniMap* map = nullptr;
    engine::Rigidbody* second_body = nullptr;
};

TEST_F(AssignTest, TruckAndCarLevelsHandTheCameraAndMapToTheVehicle) {
    struct Row {
        bool truck, cars, assigned, frozen;
    };
    // Either flag hands over the camera and the map, but only Cars freezes the second car. With
    // neither flag set nothing is assigned.
    const Row rows[] = {
        {true, false, true, false},
        {false, true, true, true},
        {true, true, true, true},
        {false, false, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.truck * 10 + r.cars);
        Fresh();
        Build(r.truck, r.cars);
        frame();
        // Comparing both sides as booleans lets one line check the assigned and the unassigned
        // rows.
        EXPECT_EQ(car_cam->target.get() == &obj("Car"), r.assigned);
        EXPECT_EQ(map->target.get() == &obj("Car"), r.assigned);
        EXPECT_EQ(second_body->constraints() == engine::RigidbodyConstraints::FreezeAll, r.frozen);
        EXPECT_EQ(second_body->velocity() == vec3(0.0f), r.frozen);
    }
}

TEST_F(VehicleTest, ControllerSwitchingShowsOnePanelAndHidesTheOther) {
    auto& usable = Make("Usable");
    usable.set_active(false);
    auto& other = Make("Other");
    auto& s = Make("Switch").add_component<ControllerSwitching>();
    s.usableControlls = &usable;
    s.unUsableControlls = &other;
    // Adding the component changes nothing yet; the panels switch when the first frame runs.
    EXPECT_FALSE(usable.active_self());
    frame();
    EXPECT_TRUE(usable.active_self());
    EXPECT_FALSE(other.active_self());
}

}  // namespace
}  // namespace vehicles_test
