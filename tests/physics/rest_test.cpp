// Bodies at rest: a body that stands still on its wheels or on what it touches has a velocity
// of exactly zero and stays put, until something moves it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics.h"
#include "support/engine_fixture.h"

namespace {

using engine::vec3;

// A 100 kg cart on four free wheels, put 5 cm above where its springs (sagging 5 cm) hold it,
// on ground tilted `slope` degrees about x, and a crate standing beside it.
std::string Yard(float slope) {
    char s[4096];
    std::snprintf(s, sizeof s, R"({"objects": [
      {"name": "Ground", "rotation": [%g, 0, 0], "components": [
        {"type": "BoxCollider", "fields": {"size": [400, 2, 400], "center": [0, -1, 0]}}]},
      {"name": "Crate", "position": [20, 0.5, 0], "components": [
        {"type": "Rigidbody", "fields": {"mass": 10}}, {"type": "BoxCollider", "fields": {"size": [1, 1, 1]}}]},
      {"name": "Cart", "position": [0, 0.9, 0], "components": [
        {"type": "Rigidbody", "fields": {"mass": 100, "drag": 0.05}},
        {"type": "BoxCollider", "fields": {"size": [1.6, 0.4, 3], "center": [0, 0.2, 0]}}],
       "children": [
        {"name": "FL", "position": [-0.7, 0, 1.2], "components": [{"type": "WheelCollider", "fields": {"radius": 0.35, "suspension_distance": 0.55, "suspension_spring": 4905, "suspension_damper": 900}}]},
        {"name": "FR", "position": [0.7, 0, 1.2], "components": [{"type": "WheelCollider", "fields": {"radius": 0.35, "suspension_distance": 0.55, "suspension_spring": 4905, "suspension_damper": 900}}]},
        {"name": "RL", "position": [-0.7, 0, -1.2], "components": [{"type": "WheelCollider", "fields": {"radius": 0.35, "suspension_distance": 0.55, "suspension_spring": 4905, "suspension_damper": 900}}]},
        {"name": "RR", "position": [0.7, 0, -1.2], "components": [{"type": "WheelCollider", "fields": {"radius": 0.35, "suspension_distance": 0.55, "suspension_spring": 4905, "suspension_damper": 900}}]}]}]})",
                  slope);
    return s;
}

class RestTest : public skyrun_test::EngineTest {
protected:
    void Build(float slope = 0) {
        add_scene_json("Yard" + std::to_string(++scenes_), Yard(slope));
        load("Yard" + std::to_string(scenes_));
        cart = obj("Cart").get_component<engine::Rigidbody>();
        crate = obj("Crate").get_component<engine::Rigidbody>();
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) frame(eng().time().fixed_delta);
    }
    engine::Rigidbody* cart = nullptr;
    engine::Rigidbody* crate = nullptr;
    int scenes_ = 0;
};

TEST_F(RestTest, SettledOnItsWheelsOrOnTheGroundABodyIsExactlyStillAndStaysPut) {
    Build();
    Steps(100);  // the cart (placed 5 cm high) settles on its springs
    const vec3 cart_at = cart->position(), crate_at = crate->position();
    const engine::quat cart_turn = cart->rotation();
    for (int i = 0; i < 500; ++i) {
        Steps(1);
        ASSERT_EQ(cart->velocity(), vec3(0.0f)) << "step " << i;
        ASSERT_EQ(cart->angular_velocity(), vec3(0.0f)) << "step " << i;
        ASSERT_EQ(crate->velocity(), vec3(0.0f)) << "step " << i;
    }
    EXPECT_EQ(cart->position(), cart_at);
    EXPECT_EQ(cart->rotation(), cart_turn);
    EXPECT_EQ(crate->position(), crate_at);
    for (auto* w : obj("Cart").get_components_in_children<engine::WheelCollider>()) EXPECT_TRUE(w->is_grounded());
    // Wheel radius and spring length less its sag: resting on its springs, not where it was put.
    EXPECT_NEAR(cart_at.y, 0.35f + 0.55f - 0.05f, 0.005f);
}

TEST_F(RestTest, APushWakesARestingBodyAtOnce) {
    Build();
    Steps(100);
    ASSERT_EQ(crate->velocity(), vec3(0.0f));
    ASSERT_EQ(cart->velocity(), vec3(0.0f));
    // Pushes of one step each: the crate sideways, the cart by a driven wheel.
    crate->add_force(vec3(400, 0, 0));
    obj("Cart/RL").get_component<engine::WheelCollider>()->motor_torque = 200;
    Steps(1);
    EXPECT_GT(crate->velocity().x, 0.1f);
    EXPECT_GT(cart->velocity().z, 0.01f);
}

TEST_F(RestTest, OnASlopeFreeWheelsRollAwayAndBrakesHoldIt) {
    Build(-5);  // the ground falls away towards -z
    Steps(50);
    const float z0 = cart->position().z;
    Steps(150);
    EXPECT_LT(cart->position().z - z0, -2.0f) << "a free-rolling cart is never stuck on a hill";
    EXPECT_NE(cart->velocity(), vec3(0.0f));

    // Brakes on: it stops and is held at rest, still on the hill.
    for (auto* w : obj("Cart").get_components_in_children<engine::WheelCollider>()) w->brake_torque = 3000;
    Steps(150);
    EXPECT_EQ(cart->velocity(), vec3(0.0f));
    const vec3 held = cart->position();
    Steps(100);
    EXPECT_EQ(cart->position(), held);
}

TEST_F(RestTest, ARestingBodyWhoseGroundGoesFalls) {
    Build();
    Steps(100);
    ASSERT_EQ(cart->velocity(), vec3(0.0f));
    obj("Ground").set_active(false);
    Steps(25);
    EXPECT_LT(cart->velocity().y, -3.0f);
    EXPECT_LT(crate->velocity().y, -3.0f);
}

// A parked cart looks for its ground again only when something may have changed under it:
// each of these changes must still be noticed, and what does not reach its wheels must not
// wake it.
TEST_F(RestTest, ARestingCartNoticesWhatChangesUnderItsWheelsAndNothingElse) {
    struct Case {
        const char* name;
        std::function<void()> change;
        bool wakes;
    };
    auto plank_to = [this](vec3 at) { obj("Plank").get_component<engine::Rigidbody>()->move_position(at); };
    const Case cases[] = {
        {"the ground sinks", [this] { obj("Ground").transform().set_position({0, -0.2f, 0}); }, true},
        {"a plank slides under a wheel", [&] { plank_to({-0.7f, 0.03f, 1.2f}); }, true},
        {"a wheel grows", [this] { obj("Cart/FL").get_component<engine::WheelCollider>()->radius = 0.45f; }, true},
        {"a plank passes beside it", [&] { plank_to({-3.0f, 0.03f, 1.2f}); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build();
        auto& plank = scene().create_object("Plank");
        plank.transform().set_position({-0.7f, 0.03f, 40});
        plank.add_component<engine::Rigidbody>().is_kinematic = true;
        plank.add_component<engine::BoxCollider>().size = vec3(1, 0.06f, 1);
        Steps(100);
        ASSERT_EQ(cart->velocity(), vec3(0.0f));
        Steps(5);  // at rest for a while, so the look it would skip is the one that matters
        const vec3 at = cart->position();
        c.change();
        bool moved = false;
        for (int i = 0; i < 30; ++i) {
            Steps(1);
            moved = moved || cart->velocity() != vec3(0.0f);
        }
        EXPECT_EQ(moved, c.wakes);
        if (c.wakes) EXPECT_GT(std::fabs(cart->position().y - at.y), 0.01f);
        else EXPECT_EQ(cart->position(), at);
    }
}

TEST_F(RestTest, SomethingLandingOnARestingBodyMovesIt) {
    Build();
    Steps(100);
    ASSERT_EQ(crate->velocity(), vec3(0.0f));
    // A heavy ball dropped on the crate's edge knocks it.
    auto& ball = scene().create_object("Ball");
    ball.transform().set_position({20.45f, 8, 0});
    auto& rb = ball.add_component<engine::Rigidbody>();
    rb.mass = 50;
    ball.add_component<engine::SphereCollider>().radius = 0.3f;
    const vec3 before = crate->position();
    float fastest = 0;
    for (int i = 0; i < 100; ++i) {
        Steps(1);
        fastest = std::max(fastest, glm::length(crate->velocity()));
    }
    EXPECT_GT(fastest, 0.5f);
    EXPECT_GT(glm::length(crate->position() - before), 0.05f);
}

}  // namespace
