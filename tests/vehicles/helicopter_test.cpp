// The helicopter's flight model, its touch controls and the keyboard panel.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio.h"
#include "engine/physics/physics.h"
#include "vehicle_fixture.h"
#include "vehicles/ControlPanel.h"
#include "vehicles/HeliTouchController.h"
#include "vehicles/HelicopterController.h"

namespace vehicles_test {
namespace {

using engine::vec3;

// Tests the helicopter's flight model, its touch and stick input, and the keyboard panel one
// physics step at a time. Input enters through button calls or axis values; the touch controller
// holds it as flags, and the flight model turns those into engine force, steering state and pushes
// on the body. A probe copies the pending force and torque in each step, so tests can check the
// pushes themselves as well as the resulting motion. Steering stays locked until IsOnGround turns
// false, so most steering tests clear that flag by hand. The keyboard panel has its own fixture
// and reports held keys through a callback.
class HelicopterTest : public VehicleTest {
protected:
    void Build(float mass = 2, vec3 at = vec3(0, 0, 0)) {
        auto& go = Make("Helicopter");
        go.transform().set_position(at);
        body = &FloatingBody(go, mass);
        touch = &Make("Touch").add_component<HeliTouchController>();
        touch->HelicopterModel = body;
        heli = &go.add_component<HelicopterController>();
        heli->HelicopterModel = body;
        heli->touch = touch;
        // Reads the pushes the flight model added in this step, before the world applies them.
        auto& probe = Make("Probe").add_component<StepProbe>();
        // The copies are overwritten in every step, so after several steps force and torque hold
        // the values of the last one only.
        probe.fn = [this] {
            force = body->pending_force();
            torque = body->pending_torque();
        };
    }
    engine::Rigidbody* body = nullptr;
    HeliTouchController* touch = nullptr;
    HelicopterController* heli = nullptr;
    vec3 force{0.0f}, torque{0.0f};
};

TEST_F(HelicopterTest, EngineForceChangesPerPhysicsStepAndNeverGoesBelowZero) {
    struct Row {
        const char* what;
        float start;
        bool up, down;
        int steps;
        float expected;
    };
    // Up adds 0.1 and down takes 0.2 in the same step, so both together lose 0.1: from 1, four
    // steps leave 0.6. The 0.25 row also fixes the order, because lowering and stopping at 0
    // before raising would leave 0.1 instead of 0.
    const Row rows[] = {
        {"up raises by 0.1 a step", 0, true, false, 5, 0.5f},
        {"up has no ceiling", 0, true, false, 300, 30.0f},
        {"down lowers by 0.2 a step", 2, false, true, 3, 1.4f},
        {"down stops at 0", 0.5f, false, true, 10, 0},
        {"up and down together lower by 0.1", 1, true, true, 4, 0.6f},
        {"up and down together stop at 0", 0.25f, true, true, 5, 0},
        {"nothing held keeps the force", 3, false, false, 20, 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Fresh();
        Build();
        Step();
        heli->SetEngineForce(r.start);
        if (r.up) touch->UpPressed();
        if (r.down) touch->DownPressed();
        Step(r.steps);
        EXPECT_NEAR(heli->EngineForce(), r.expected, 1e-3);
    }
}

TEST_F(HelicopterTest, LiftFadesLinearlyToZeroAtTheEffectiveHeight) {
    struct Row {
        float height, share;
    };
    // The share is 1 - height / 100, held between 0 and 1, so heights below zero give full lift.
    // At height 25 it is 0.75, and the expected force is 2 * 5 * 0.75 * 2 = 15.
    const Row rows[] = {{-40, 1}, {0, 1}, {25, 0.75f}, {50, 0.5f}, {99, 0.01f}, {100, 0}, {250, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.height);
        Fresh();
        Build(2, vec3(0, r.height, 0));
        heli->SetEngineForce(5);
        Step();
        // Applied twice a step, before and after the input update; scaled by mass.
        EXPECT_NEAR(force.y, 2 * 5 * r.share * 2, 1e-3);
        EXPECT_NEAR(force.x, 0, 1e-5);
        EXPECT_NEAR(force.z, 0, 1e-5);
    }
}

TEST_F(HelicopterTest, WithNoEngineForceThereIsNoLiftAndItFalls) {
    Build(2, vec3(0, 10, 0));
    // Gravity is switched on here so that the fall can be measured; one second from rest gives a
    // little under 10 units per second.
    body->use_gravity = true;
    run(1.0);
    EXPECT_EQ(force, vec3(0.0f));
    EXPECT_LT(body->velocity().y, -9.0f);
}

TEST_F(HelicopterTest, LiftAcceleratesTheBodyIndependentlyOfItsMass) {
    // The force is scaled by mass, so the mass cancels out and both bodies must reach the same
    // speed.
    for (float mass : {1.0f, 50.0f}) {
        SCOPED_TRACE(mass);
        Fresh();
        Build(mass);
        heli->SetEngineForce(5);
        Step(10);
        // 2 × 5 units per second² for 0.2 s (the body rises a little, far below the fade).
        EXPECT_NEAR(body->velocity().y, 2.0f, 0.01f);
    }
}

TEST_F(HelicopterTest, TurnButtonTorqueIs1_3MassAtRestAnd0_3MassAtFullForward) {
    Build(2);
    // Clears the steering lock directly, without needing a ground and a landing in the scene.
    heli->IsOnGround = false;
    Step();
    touch->LeftPressed();
    Step();
    // In the helicopter's own axes: a yaw to the left.
    const vec3 own = glm::inverse(body->rotation()) * torque;
    // A left turn is negative about the helicopter's up axis: -1.3 times mass 2 is -2.6.
    EXPECT_NEAR(own.y, -1.3f * 2, 1e-4);
    EXPECT_NEAR(own.x, 0, 1e-5);
    touch->LeftPressedUp();

    // Full forward: the stick a little off the vertical, so there is input but no lean.
    In().set_axis("Vertical", 1);
    In().set_axis("Horizontal", 0.2f);
    // The move state climbs by about 1 per second, so 1.5 s is enough to reach the limit of 1 that
    // the next checks require.
    run(1.5);
    ASSERT_EQ(heli->MoveState().y, 1.0f);
    ASSERT_EQ(heli->MoveState().x, 0.0f);
    touch->RightPressed();
    Step();
    // By now the body is tilted, so the length is compared, as it is the same in any axes: 0.3 * 2
    // = 0.6. The sign is then checked in the helicopter's own axes.
    EXPECT_NEAR(glm::length(torque), 0.3f * 2, 1e-4);
    const vec3 own_now = glm::inverse(body->rotation()) * torque;
    EXPECT_GT(own_now.y, 0);
}

TEST_F(HelicopterTest, BeforeItsFirstContactTheStickAndTurnButtonsDoNothing) {
    Build(2);
    In().set_axis("Vertical", 1);
    In().set_axis("Horizontal", 0.8f);
    touch->RightPressed();
    run(1.0);
    // The stick is read, as the forward flag shows; it is the flight model that ignores it while
    // IsOnGround is true.
    EXPECT_TRUE(touch->forward);
    // The flag starts true and stays so without any collider in the scene. It stands for not
    // having had a contact yet, not for touching something now.
    EXPECT_TRUE(heli->IsOnGround);
    EXPECT_EQ(heli->MoveState(), engine::vec2(0.0f));
    EXPECT_EQ(torque, vec3(0.0f));
}

TEST_F(HelicopterTest, TheFirstContactFreesTheSteeringForGood) {
    Build(2, vec3(0, 1, 0));
    body->use_gravity = true;
    obj("Helicopter").add_component<engine::BoxCollider>();
    auto& ground = Make("Ground");
    ground.transform().set_position(vec3(0, -0.5f, 0));
    ground.add_component<engine::BoxCollider>().size = vec3(50, 1, 50);
    // Left stays held from here on, so the torque appears after the landing without another press.
    touch->LeftPressed();
    run(0.2);
    // After 0.2 s the body has fallen only about 0.2 units and has met nothing, so the steering is
    // still locked in mid-air.
    ASSERT_TRUE(heli->IsOnGround);
    EXPECT_EQ(torque, vec3(0.0f));
    run(1.0);  // lands
    // The contact turns the flag false, the opposite of what its name suggests, and that unlocks
    // the steering.
    EXPECT_FALSE(heli->IsOnGround);
    Step();
    EXPECT_NEAR((glm::inverse(body->rotation()) * torque).y, -2.6f, 1e-3);
}

TEST_F(HelicopterTest, DownSinksTheHelicopterOnceItHasLeftTheGround) {
    // There is no gravity and no engine force here, so the down button is the only thing that can
    // change the height.
    Build(2, vec3(0, 20, 0));
    Step(3);
    touch->DownPressed();
    const float before = body->position().y;
    Step();
    EXPECT_EQ(body->position().y, before);  // still on its pad
    heli->IsOnGround = false;
    const float y0 = body->position().y;
    Step();
    // The sink moves the position directly, by 0.5 units per second times the smoothed frame time
    // and not the physics step. A smooth_delta of 0.02 would lower the body by 0.01.
    EXPECT_NEAR(body->position().y, y0 - 0.5f * static_cast<float>(eng().time().smooth_delta), 1e-4);
    EXPECT_LT(body->position().y, y0);
}

TEST_F(HelicopterTest, BackInputGivesNoThrustAndPitchesTheNoseUp) {
    Build(2);
    heli->IsOnGround = false;
    In().set_axis("Vertical", -1);
    In().set_axis("Horizontal", 0.1f);
    // The tilt closes in on its target gradually, so the run is long enough to come within 0.1 of
    // it.
    run(20.0);
    ASSERT_EQ(heli->MoveState().y, -1.0f);
    EXPECT_EQ(force, vec3(0.0f));  // no engine force: no lift either
    // Pitch approaches -ForwardTiltForce: the nose is up.
    EXPECT_NEAR(heli->TiltState().y, -20.0f, 0.1f);
    // At 20 degrees of pitch the nose direction has a height of sin 20 = 0.34, just above this
    // limit.
    EXPECT_GT(body->transform().forward().y, 0.3f);
}

TEST_F(HelicopterTest, FullForwardPushesAlongTheNoseAndPitchesItDown) {
    Build(2);
    heli->IsOnGround = false;
    In().set_axis("Vertical", 1);
    In().set_axis("Horizontal", 0.1f);
    run(2.0);
    ASSERT_EQ(heli->MoveState().y, 1.0f);
    const vec3 fwd = body->transform().forward();
    EXPECT_LT(fwd.y, 0);  // nose down
    // The engine force is 0, so no lift is mixed in: the whole push is thrust, 40 units for a mass
    // of 2.
    EXPECT_NEAR(glm::length(force), 2 * 10 * 2, 1e-3);
    EXPECT_GT(glm::dot(glm::normalize(force), fwd), 0.999f);
}

TEST_F(HelicopterTest, AReleasedStickDriftsBackToTheMiddle) {
    Build(2);
    heli->IsOnGround = false;
    In().set_axis("Vertical", 1);
    In().set_axis("Horizontal", 0.7f);
    run(0.5);
    // Both axes climb by about 0.02 a step, so 0.5 s gives 0.5. The stick's 0.7 only has to pass
    // the lean threshold; its size does not change the rate. The tolerance allows for one step
    // more or less.
    EXPECT_NEAR(heli->MoveState().y, 0.5f, 0.03f);
    EXPECT_NEAR(heli->MoveState().x, 0.5f, 0.03f);
    In().set_axis("Vertical", 0);
    In().set_axis("Horizontal", 0);
    run(1.0);
    // The state moves in steps of 0.02 and need not land exactly on 0, so one step of remainder is
    // accepted.
    EXPECT_LE(std::abs(heli->MoveState().y), 0.02f + 1e-6f);
    EXPECT_LE(std::abs(heli->MoveState().x), 0.02f + 1e-6f);
}

// --- the stick -----------------------------------------------------------------------------

TEST(HeliStickTest, StickRules) {
    struct Flags {
        bool forward, backward, leanleft, leanright;
        // The defaulted comparison checks all four flags at once, so a flag that should have
        // stayed untouched fails the row too.
        bool operator==(const Flags&) const = default;
    };
    struct Row {
        const char* what;
        float h, v;
        Flags before, after;
    };
    const Flags none{false, false, false, false};
    // If either axis is exactly 0, all four flags are cleared. Forward input sets the leans
    // afresh, so an old lean is dropped at 0.2. Back input changes the leans only beyond half
    // deflection: at -0.3 an old right lean stays, while at -0.9 it is replaced by a left one.
    const Row rows[] = {
        {"forward needs any deflection", 0.1f, 0.05f, none, {true, false, false, false}},
        {"exactly 0 horizontally gives nothing", 0, 1, none, none},
        {"exactly 0 vertically gives nothing", 1, 0, none, none},
        {"exactly 0 clears what was set", 0, 1, {true, false, true, false}, none},
        {"lean needs more than half", 0.5f, 1, none, {true, false, false, false}},
        {"lean right", 0.51f, 1, none, {true, false, false, true}},
        {"lean left", -0.6f, 0.3f, none, {true, false, true, false}},
        {"forward clears an old lean", 0.2f, 1, {false, false, true, false}, {true, false, false, false}},
        {"back keeps the lean flags", -0.3f, -1, {false, false, false, true}, {false, true, false, true}},
        {"back with a lean", -0.9f, -0.2f, {true, false, false, true}, {false, true, true, false}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The controller is used on its own, without a scene or a helicopter body, because the
        // stick rules depend only on the two values and the old flags.
        HeliTouchController t;
        t.forward = r.before.forward;
        t.backward = r.before.backward;
        t.leanleft = r.before.leanleft;
        t.leanright = r.before.leanright;
        t.ObjectMovement(r.h, r.v);
        EXPECT_EQ((Flags{t.forward, t.backward, t.leanleft, t.leanright}), r.after);
    }
}

TEST_F(HelicopterTest, TheStickIsReadEveryPhysicsStepAndButtonsAreLeftAlone) {
    Build();
    touch->LeftPressed();
    In().set_axis("Vertical", 0.4f);
    In().set_axis("Horizontal", -0.8f);
    Step();
    EXPECT_TRUE(touch->forward);
    EXPECT_TRUE(touch->leanleft);
    EXPECT_TRUE(touch->left);
    // Vertical is still 0.4, but a horizontal value of exactly 0 clears the stick's flags. The
    // turn button's flag changes only through its own press and release.
    In().set_axis("Horizontal", 0);
    Step();
    EXPECT_FALSE(touch->forward);
    EXPECT_FALSE(touch->leanleft);
    EXPECT_TRUE(touch->left);
}

TEST_F(HelicopterTest, UpFreesABodyHeldOnItsPad) {
    Build();
    body->set_constraints(engine::RigidbodyConstraints::FreezeAll);
    Step();
    touch->UpPressed();
    // The press itself frees the body, with no physics step in between. Releasing the button does
    // not freeze it again.
    EXPECT_EQ(body->constraints(), engine::RigidbodyConstraints::None);
    EXPECT_TRUE(touch->moveup);
    touch->UpPressedUp();
    EXPECT_FALSE(touch->moveup);
    EXPECT_EQ(body->constraints(), engine::RigidbodyConstraints::None);
}

TEST_F(HelicopterTest, ButtonOperationsAreBindableByName) {
    // The dot makes the controller use the body on its own object. The button object is called Up
    // but is bound to DownPressed, so movedown is the flag to check.
    add_scene_json("Bound", R"({"objects": [
        {"name": "Heli", "components": [{"type": "Rigidbody"}, {"type": "HeliTouchController",
            "fields": {"HelicopterModel": "."}}]},
        {"name": "Up", "components": [{"type": "Button", "fields": {"on_click": [
            {"target": "Heli", "component": "HeliTouchController", "call": "DownPressed"}]}}]}]})");
    load("Bound");
    frame();
    click("Up");
    EXPECT_TRUE(obj("Heli").get_component<HeliTouchController>()->movedown);
}

// --- the keyboard panel ---------------------------------------------------------------------

class ControlPanelTest : public VehicleTest {
protected:
    void Build() {
        auto& go = Make("Panel");
        music = &go.add_component<engine::AudioSource>();
        music->clip = engine::AudioClip{"music"};
        // Starting at half volume makes the music key's change to full volume visible.
        music->set_volume(0.5f);
        panel = &go.add_component<ControlPanel>();
        panel->MusicSound = music;
        // The subscriber counts the calls and keeps the latest list, so a test can tell an empty
        // report from no report at all.
        panel->KeyPressed = [this](const std::vector<PressedKeyCode>& keys) {
            ++calls;
            last = keys;
        };
    }
    engine::AudioSource* music = nullptr;
    ControlPanel* panel = nullptr;
    int calls = 0;
    std::vector<PressedKeyCode> last;
};

TEST_F(ControlPanelTest, HeldFlightKeysAreReportedInKeyOrderEveryPhysicsStep) {
    Build();
    Step();
    // A step with no key held still makes a call, with an empty list.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(last.empty());
    // The keys are pressed in a different order from the expected list, which shows that the
    // report follows the panel's own key order.
    In().press_key(engine::KeyCode::E);
    In().press_key(engine::KeyCode::Space);
    In().press_key(engine::KeyCode::S);
    In().press_key(engine::KeyCode::X);  // not a flight key
    Step(3);
    // One call from the first step and three from these make 4.
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(last, (std::vector<PressedKeyCode>{PressedKeyCode::SpeedUpPressed, PressedKeyCode::BackPressed,
                                                 PressedKeyCode::TurnRightPressed}));
    const std::vector<engine::KeyCode> keys = {engine::KeyCode::Space, engine::KeyCode::C, engine::KeyCode::W,
                                               engine::KeyCode::S,     engine::KeyCode::A, engine::KeyCode::D,
                                               engine::KeyCode::Q,     engine::KeyCode::E};
    EXPECT_EQ(panel->KeyCodes(), keys);
}

TEST_F(ControlPanelTest, TheMusicKeyOnlyTurnsTheMusicBackOn) {
    Build();
    Step();
    EXPECT_FALSE(music->is_playing());
    In().press_key(engine::KeyCode::M);
    Step();
    EXPECT_EQ(music->volume, 1.0f);
    EXPECT_TRUE(music->is_playing());
    // Held on, at full volume: not restarted, not stopped.
    run(0.5);
    // If the held key restarted the clip in each step, the playing time would stay near 0 and not
    // pass 0.3 after half a second.
    EXPECT_GT(music->time(), 0.3);
    EXPECT_TRUE(music->is_playing());
}

TEST_F(ControlPanelTest, KeysComeFromTheScene) {
    add_scene_json("Keys", R"({"objects": [{"name": "Panel", "components": [{"type": "ControlPanel",
        "fields": {"SpeedUp": "UpArrow", "TurnRight": "Alpha3"}}]}]})");
    load("Keys");
    auto* p = obj("Panel").get_component<ControlPanel>();
    // Positions in the list are fixed: SpeedUp is first and TurnRight is last, at index 7.
    EXPECT_EQ(p->KeyCodes()[0], engine::KeyCode::UpArrow);
    EXPECT_EQ(p->KeyCodes()[7], engine::KeyCode::Alpha3);
    int calls_seen = 0;
    p->KeyPressed = [&](const std::vector<PressedKeyCode>& keys) {
        ++calls_seen;
        // Space was the default for SpeedUp, which the scene has moved to UpArrow, so only the
        // turn key may be reported.
        EXPECT_EQ(keys, std::vector<PressedKeyCode>{PressedKeyCode::TurnRightPressed});
    };
    In().press_key(engine::KeyCode::Alpha3);
    In().press_key(engine::KeyCode::Space);  // no longer a flight key
    Step();
    EXPECT_EQ(calls_seen, 1);
}

TEST_F(ControlPanelTest, WithoutASubscriberOnlyTheMusicKeyActs) {
    Build();
    // Calling an empty std::function throws, so the panel has to check for a subscriber before
    // reporting W and still go on to handle M.
    panel->KeyPressed = nullptr;
    In().press_key(engine::KeyCode::W);
    In().press_key(engine::KeyCode::M);
    Step();
    EXPECT_TRUE(music->is_playing());
}

}  // namespace
}  // namespace vehicles_test
