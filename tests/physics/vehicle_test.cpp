/*
 * Drives a four-wheeled car over flat ground by scripted input and checks how it settles,
 * accelerates, steers, brakes, reverses and is followed by a camera. Each test starts from a
 * freshly loaded scene in which the car has already had a second to come to rest on its springs.
 * It then sets axes, a button or the controller's own inputs, advances time with run() or frame(),
 * and reads back speed, pose and wheel state. An axis keeps its value until it is set again, so
 * each phase of a test starts from the inputs and motion the one before left behind.
 */
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/vehicle/car_camera.h"
#include "engine/vehicle/car_controller.h"
#include "support/engine_fixture.h"

using namespace engine;
using skyrun_test::EngineTest;

namespace {

// The ground's top is at y = 0 (centre -0.5, height 1). The wheels give only a radius, so the
// spring figures in the tests rest on WheelCollider's defaults. Their order matters too: the tests
// take wheels()[0] as a front wheel and wheels()[2] as a rear one. Zero smoothing puts the camera
// in its place within one frame.
const char* kCarScene = R"({"objects": [
    {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [600, 1, 600]}}]},
    {"name": "Car", "tag": "Player", "position": [0, 1, 0], "components": [
        {"type": "Rigidbody", "fields": {"mass": 1200, "angular_drag": 0.05}},
        {"type": "CarController", "fields": {"max_motor_torque": 600, "max_brake_torque": 2500, "max_steer_angle": 25}}],
     "children": [
        {"name": "Hull", "position": [0, 0.3, 0], "components": [{"type": "BoxCollider", "fields": {"size": [1.8, 0.6, 4]}}]},
        {"name": "FL", "position": [-0.8, 0, 1.3], "components": [{"type": "WheelCollider", "fields": {"radius": 0.35}}]},
        {"name": "FR", "position": [0.8, 0, 1.3], "components": [{"type": "WheelCollider", "fields": {"radius": 0.35}}]},
        {"name": "RL", "position": [-0.8, 0, -1.3], "components": [{"type": "WheelCollider", "fields": {"radius": 0.35}}]},
        {"name": "RR", "position": [0.8, 0, -1.3], "components": [{"type": "WheelCollider", "fields": {"radius": 0.35}}]}]},
    {"name": "Camera", "position": [0, 5, -10], "components": [
        {"type": "CarCamera", "fields": {"target": "Car", "distance": 6, "height": 2, "smoothing": 0}}]}]})";

class VehicleTest : public EngineTest {
protected:
    void SetUp() override {
        add_scene_json("S", kCarScene);
        load("S");
        car = obj("Car").get_component<CarController>();
        rb = obj("Car").get_component<Rigidbody>();
        run(1.0);  // settle on the suspension
    }
    // Heading as a signed difference from 0, so that a slight turn to the left reads as -1 rather
    // than 359 and the bounds below work on both sides.
    float yaw() { return delta_angle(0, obj("Car").transform().euler_angles().y); }
    CarController* car = nullptr;
    Rigidbody* rb = nullptr;
};

TEST_F(VehicleTest, SettlesOnItsWheels) {
    EXPECT_EQ(eng().subsystem<PhysicsWorld>().vehicle_count(), 1);
    EXPECT_EQ(car->wheels().size(), 4u);
    for (auto* w : car->wheels()) EXPECT_TRUE(w->is_grounded()) << w->game_object().name;
    EXPECT_LT(glm::length(rb->velocity()), 0.05f);
    // Resting on the springs: 1200 kg on four 35000 N/m springs sink about 0.084.
    const float sag = 1200 * 9.81f / (4 * 35000);
    // 1200 * 9.81 / 140000 = 0.084, which leaves 0.216 of the 0.3 spring length. A change to the
    // default spring or travel has to be made here as well.
    EXPECT_NEAR(car->wheels()[0]->suspension_length(), 0.3f - sag, 0.02f);
    vec3 p;
    quat q;
    car->wheels()[0]->world_pose(p, q);
    EXPECT_NEAR(p.y, 0.35f, 0.02f);  // wheel centre one radius above the ground
}

TEST_F(VehicleTest, DrivesSteersAndBrakesUnderScriptedAxes) {
    Input& in = eng().input();
    in.set_axis("Vertical", 1);
    run(3.0);
    const float speed = car->speed();
    EXPECT_GT(speed, 5.0f);
    EXPECT_GT(obj("Car").transform().position().z, 8.0f);
    EXPECT_NEAR(obj("Car").transform().position().x, 0.0f, 0.3f);
    EXPECT_NEAR(yaw(), 0.0f, 2.0f);
    for (auto* w : car->wheels()) EXPECT_GT(w->rpm(), 0) << w->game_object().name;

    in.set_axis("Horizontal", 1);  // steer right
    run(1.5);
    EXPECT_GT(yaw(), 15.0f);
    EXPECT_GT(obj("Car").transform().position().x, 0.5f);
    // Full axis gives the whole max_steer_angle set in the scene.
    EXPECT_NEAR(car->wheels()[0]->steer_angle, 25.0f, 1e-3);  // front wheels steer
    EXPECT_EQ(car->wheels()[2]->steer_angle, 0.0f);

    in.set_axis("Horizontal", 0);
    in.set_axis("Vertical", -1);  // brake
    const float before = car->speed();
    ASSERT_GT(before, 3.0f);
    // Negative means not stopped yet, which also keeps the loop going. A frame is 1/60 s, so
    // stopping at i = 89 gives 90 / 60 = 1.5 s; after 300 frames without a stop it is still -1 and
    // the check below fails.
    double stopped_after = -1;
    for (int i = 0; i < 300 && stopped_after < 0; ++i) {
        frame();
        if (car->speed() < 0.5f) stopped_after = (i + 1) / 60.0;
    }
    EXPECT_GT(stopped_after, 0) << "still at " << car->speed();
    EXPECT_LT(stopped_after, 2.5);
    // Held on, the brake turns into reverse.
    run(2.0);
    EXPECT_LT(car->speed(), -0.5f);
}

TEST_F(VehicleTest, HandbrakeHoldsTheRearWheels) {
    eng().input().set_axis("Vertical", 1);
    run(2.0);
    // Throttle off first, so that the handbrake does not have to work against the motor.
    eng().input().set_axis("Vertical", 0);
    eng().input().set_button("Space", true);
    run(0.05);
    EXPECT_EQ(car->wheels()[2]->brake_torque, car->handbrake_torque);
    EXPECT_EQ(car->wheels()[0]->brake_torque, 0.0f);
    run(3.0);
    EXPECT_LT(std::fabs(car->speed()), 0.5f);
}

TEST_F(VehicleTest, StopsDeadWhenItsBodyIsLocked) {
    eng().input().set_axis("Vertical", 1);
    run(2.0);
    ASSERT_GT(car->speed(), 3.0f);
    rb->set_constraints(RigidbodyConstraints::FreezeAll);
    // Checked before any step has run: locking the body must itself clear the velocity.
    EXPECT_EQ(rb->velocity(), vec3(0.0f));
    const vec3 p = obj("Car").transform().position();
    const quat q = obj("Car").transform().rotation();
    run(2.0);  // full throttle all along
    EXPECT_EQ(obj("Car").transform().position(), p);
    EXPECT_NEAR(angle_between(obj("Car").transform().rotation(), q), 0, 1e-3);
    EXPECT_EQ(rb->velocity(), vec3(0.0f));
    // The throttle is still at 1, so once unlocked the car has to pull away again without new
    // input.
    rb->set_constraints(RigidbodyConstraints::None);
    run(1.0);
    EXPECT_GT(car->speed(), 1.0f);
}

TEST_F(VehicleTest, ScriptInputsDriveWhenUseInputIsOff) {
    car->use_input = false;
    // The axis asks for the opposite of set_inputs: if it were still read, the car would not gain
    // forward speed.
    eng().input().set_axis("Vertical", -1);  // ignored
    car->set_inputs(0, 1, false);
    run(2.0);
    EXPECT_GT(car->speed(), 3.0f);
}

TEST_F(VehicleTest, TheCameraFollowsItsTargetAndCanBeHandedAnother) {
    auto* cam = obj("Camera").get_component<CarCamera>();
    frame();
    const vec3 car_pos = obj("Car").transform().position();
    const vec3 c = obj("Camera").transform().position();
    vec3 heading = obj("Car").transform().forward();
    // Flattened before normalizing, so that the car's pitch does not shorten the 6 units behind
    // it.
    heading.y = 0;
    const vec3 behind = car_pos - glm::normalize(heading) * 6.0f + vec3(0, 2, 0);
    EXPECT_NEAR(glm::length(c - behind), 0, 1e-3);
    const vec3 look = obj("Camera").transform().forward();
    EXPECT_GT(look.z, 0.9f);
    EXPECT_LT(look.y, 0.0f);  // looks down at the car

    auto& other = scene().create_object("Other");
    other.transform().set_position({50, 0, 50});
    other.transform().set_euler_angles({0, 90, 0});  // facing +x
    cam->set_target(&other.transform());
    frame();
    const vec3 c2 = obj("Camera").transform().position();
    // Facing +x from x = 50, its back is towards -x: 50 - 6 = 44.
    EXPECT_NEAR(c2.x, 44, 1e-3);
    EXPECT_NEAR(c2.z, 50, 1e-3);

    // With smoothing the camera eases over instead of jumping.
    cam->smoothing = 2;
    // Handed over through the field this time, not set_target. The car is about 71 units from the
    // camera, so one eased frame must move it a little yet leave it more than 10 short.
    cam->target = &obj("Car");
    frame();
    const vec3 c3 = obj("Camera").transform().position();
    EXPECT_GT(glm::length(c3 - c2), 0.1f);
    EXPECT_GT(glm::length(c3 - behind), 10.0f);
}

// At speed the camera stays where it is set behind the car: easing only its place behind
// the car, never its place in the world, leaves no lag that grows with the speed.
TEST_F(VehicleTest, TheCameraKeepsItsDistanceBehindTheCarAtSpeed) {
    auto* cam = obj("Camera").get_component<CarCamera>();
    cam->smoothing = 4;
    eng().input().set_axis("Vertical", 1);
    float worst = 0, fastest = 0;
    for (int i = 0; i < 6 * 60; ++i) {
        frame();
        const vec3 car_pos = obj("Car").transform().position();
        const vec3 c = obj("Camera").transform().position();
        const float behind = glm::length(vec2(c.x - car_pos.x, c.z - car_pos.z));
        fastest = std::max(fastest, car->speed());
        // Counted only above 10, which leaves out the pull-away. The check on fastest then proves
        // that such frames occurred, since worst would otherwise pass at 0.
        if (car->speed() > 10) worst = std::max(worst, std::abs(behind - 6.0f));
    }
    EXPECT_GT(fastest, 15.0f);
    // Eased as the world place was, it sat speed / smoothing further back (4 m at 16 m/s).
    EXPECT_LT(worst, 0.3f);
}

}  // namespace
