// A vehicle's wheels are solved in the order they were added, wherever the heap happens to
// put them: the same drive gives the same car, to the bit, whatever ran before it.
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_loader.h"
#include "engine/input/input.h"
#include "engine/physics/bullet_internal.h"
#include "engine/physics/physics.h"

using namespace engine;

namespace {

const char* kCar = R"({"objects": [
    {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [600, 1, 600]}}]},
    {"name": "Car", "position": [0, 1, 0], "components": [
        {"type": "Rigidbody", "fields": {"mass": 1200, "angular_drag": 0.05}},
        {"type": "CarController", "fields": {"max_motor_torque": 600, "max_brake_torque": 2500, "max_steer_angle": 25}}],
     "children": [
        {"name": "Hull", "position": [0, 0.3, 0], "components": [{"type": "BoxCollider", "fields": {"size": [1.8, 0.6, 4]}}]},
        {"name": "FL", "position": [-0.8, 0, 1.3], "components": [{"type": "WheelCollider", "fields": {"radius": 0.35}}]},
        {"name": "FR", "position": [0.8, 0, 1.3], "components": [{"type": "WheelCollider", "fields": {"radius": 0.35}}]},
        {"name": "RL", "position": [-0.8, 0, -1.3], "components": [{"type": "WheelCollider", "fields": {"radius": 0.35}}]},
        {"name": "RR", "position": [0.8, 0, -1.3], "components": [{"type": "WheelCollider", "fields": {"radius": 0.35}}]}]}]})";

// Drives the car through a turn; `shuffle` first leaves freed blocks of a wheel's size so
// that the wheels' records come out of the heap in the other order of addresses.
std::vector<std::uint32_t> drive(bool shuffle) {
    std::vector<void*> blocks;
    if (shuffle) {
        for (int i = 0; i < 6; ++i) blocks.push_back(std::malloc(sizeof(physics_detail::WheelRec)));
        for (void* b : blocks) std::free(b);  // the last freed is handed out first
    }
    Engine e;
    SceneSource src;
    src.name = "S";
    src.build = [](Scene& s) {
        std::string err;
        if (!SceneLoader::load_text(kCar, "S", s, err)) ADD_FAILURE() << err;
    };
    e.set_build_order({src});
    std::string err;
    EXPECT_TRUE(e.load_scene_now("S", &err)) << err;
    e.input().set_axis("Vertical", 1);
    for (int i = 0; i < 120; ++i) e.step(1.0 / 60);
    e.input().set_axis("Horizontal", 1);
    for (int i = 0; i < 120; ++i) e.step(1.0 / 60);
    const Transform& t = e.find_object("Car")->transform();
    const vec3 p = t.position();
    const quat q = t.rotation();
    return {std::bit_cast<std::uint32_t>(p.x), std::bit_cast<std::uint32_t>(p.y), std::bit_cast<std::uint32_t>(p.z),
            std::bit_cast<std::uint32_t>(q.x), std::bit_cast<std::uint32_t>(q.y), std::bit_cast<std::uint32_t>(q.z),
            std::bit_cast<std::uint32_t>(q.w)};
}

TEST(WheelOrder, TheSameDriveGivesTheSameCarWhereverTheWheelsLie) {
    const auto plain = drive(false);
    EXPECT_EQ(drive(true), plain);
    EXPECT_EQ(drive(false), plain);
}

}  // namespace
