// Shared helpers of the vehicle tests: an empty awake scene to build in, keys that go down
// in the input phase of the next frame, and a probe that reads what a body will be pushed
// with in the coming world step.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "support/engine_fixture.h"

namespace vehicles_test {

// Taps keys during the input phase of the next frame, as a keyboard would.
class KeyFeeder : public engine::Subsystem {
public:
    std::vector<engine::KeyCode> next;
    void input_phase() override {
        for (engine::KeyCode k : next) engine::engine().input().tap_key(k);
        next.clear();
    }
};

// Runs `fn` in every physics step after the components before it, before the world step.
class StepProbe : public engine::Component {
public:
    std::function<void()> fn;
    void on_physics_step() override {
        if (fn) fn();
    }
};

// Two rotations that turn the axes the same way (to float precision).
inline bool SameRotation(const engine::quat& a, const engine::quat& b, float tolerance = 1e-4f) {
    for (const engine::vec3& axis : {engine::kRight, engine::kUp, engine::kForward})
        if (glm::length(a * axis - b * axis) > tolerance) return false;
    return true;
}

class VehicleTest : public skyrun_test::EngineTest {
protected:
    void SetUp() override {
        add_scene_code("Test", [](engine::Scene&) {});
        load("Test");
    }
    // A fresh empty scene, for the next row of a table.
    void Fresh() { load("Test"); }
    engine::GameObject& Make(const std::string& name, engine::GameObject* parent = nullptr) {
        return scene().create_object(name, parent);
    }
    // A body that floats: no gravity, no drag.
    engine::Rigidbody& FloatingBody(engine::GameObject& go, float mass = 1) {
        auto& rb = go.add_component<engine::Rigidbody>();
        rb.mass = mass;
        rb.use_gravity = false;
        rb.drag = 0;
        rb.angular_drag = 0;
        return rb;
    }
    // One frame of exactly one physics step.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) frame(eng().time().fixed_delta);
    }
    void Tap(engine::KeyCode k) { eng().subsystem<KeyFeeder>().next.push_back(k); }
    engine::Input& In() { return eng().input(); }
};

}  // namespace vehicles_test
