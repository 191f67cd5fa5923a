// What levels 1-6 hold beyond their routes, played in-process on the real scene: the
// tutorial and the flight instructions of level 1, level 2's instruction panel and fuel,
// level 3's passenger cut-scene, level 4's sprays, and level 6's score gate.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/fx/particle_system.h"
#include "engine/physics/physics.h"
#include "engine/ui/image.h"
#include "frontend/Tutorial.h"
#include "levels/gameplay_fixture.h"
#include "progress/MissionAI.h"
#include "vehicles/AeroplaneController.h"

namespace levels_test {
namespace {

using engine::vec3;

// Drives each level from outside: StartLevel loads it, then the tests set UI values, click buttons
// or place the plane's body with Put instead of flying it. Simulated time moves only through
// frame, frames and run, and the results are read from active flags, log lines and component
// values. Waits add up from StartLevel, so an extra run early in a test shifts every timed check
// after it.
class LevelDetailsTest : public GamePlayTest {
protected:
    // Moves the rigidbody, then steps three frames so that triggers at the new place can respond
    // before the caller checks. The ASSERT leaves only this helper, so a test goes on after a
    // missing body.
    void Put(const std::string& path, vec3 at) {
        auto* body = obj(path).get_component<engine::Rigidbody>();
        ASSERT_NE(body, nullptr);
        body->set_position(at);
        frames(3);
    }
    std::string Msg(int i) { return L(1, "Controls/Tutorial/Message" + std::to_string(i)); }
};

TEST_F(LevelDetailsTest, Level1TutorialWalksThroughNineMessagesAndOnlyCounts) {
    StartLevel(1, 1);
    CloseBriefing();
    // Message 1 has to ignore other steps: Radar must neither close it nor raise the count from 0.
    EXPECT_TRUE(active(Msg(1)));
    // A later step while message 1 shows does nothing.
    engine::find_first<Tutorial>()->Radar();
    EXPECT_TRUE(active(Msg(1)));
    EXPECT_EQ(engine::find_first<Tutorial>()->count, 0);
    // The first step answers the throttle itself.
    set_ui_value(L(1, "Controls/Throttle"), 0.6f);
    frame();
    EXPECT_FALSE(active(Msg(1)));
    EXPECT_TRUE(logged("First Click1"));
    run(1.1);
    // Message 1 went with the throttle, so the buttons answer the other eight, 1 + 8 = 9 in all.
    // Each wait of 1.1 s gives the next message time to appear, and the ASSERT ends the test if it
    // doesn't, before a click on a hidden button.
    for (int i = 2; i <= 9; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(active(Msg(i)));
        click(Msg(i) + "/btnOk");
        EXPECT_FALSE(active(Msg(i)));
        run(1.1);
    }
    EXPECT_EQ(engine::find_first<Tutorial>()->count, 9);
    // Nine tutorial steps leave the mission's own count at 1, not 9.
    EXPECT_EQ(MissionAI::instance->count, 1);
    // Counting is all: the level goes on until the landing.
    run(2.0);
    EXPECT_FALSE(logged("Level Complete Fun"));
    EXPECT_FALSE(active("Canvas/pnLevelComplete"));
}

TEST_F(LevelDetailsTest, Level1ShowsTheThrottleAndJoystickInstructions) {
    StartLevel(1, 1);
    const std::string up = L(1, "Controls/ThrottleUp"), down = L(1, "Controls/ThrottleDown"),
                      stick = L(1, "Controls/JoystickUp");
    EXPECT_TRUE(active(up));
    EXPECT_FALSE(active(down));
    // Full throttle swaps the first instruction for the second, and pulling back to 0.3 dismisses
    // that one too.
    set_ui_value(L(1, "Controls/Throttle"), 1.0f);
    frame();
    EXPECT_FALSE(active(up));
    EXPECT_TRUE(active(down));
    set_ui_value(L(1, "Controls/Throttle"), 0.3f);
    frame();
    EXPECT_FALSE(active(down));
    run(10.2);  // 10.25 s in
    EXPECT_TRUE(active(stick));
    run(10.0);
    EXPECT_FALSE(active(stick));
}

TEST_F(LevelDetailsTest, Level2HidesItsInstructionAfter10SecondsAndBurnsFuel) {
    StartLevel(2, 2);
    const std::string panel = L(2, "Controls/Instruction");
    EXPECT_TRUE(active(panel));
    EXPECT_TRUE(active(L(2, "Controls/FuelGauge")));
    // The checks at 9.5 s and 10.5 s bracket the moment of hiding.
    run(9.5);
    EXPECT_TRUE(active(panel));
    run(1.0);
    EXPECT_FALSE(active(panel));
    run(19.5);  // 30 s in
    auto* gauge = obj(L(2, "Controls/FuelGauge/Fill")).get_component<engine::Image>();
    // A gauge that starts full and loses 0.01 a second reads 1 - 30 * 0.01 = 0.7; the tolerance
    // equals one second of burn.
    EXPECT_NEAR(gauge->fill_amount(), 0.7f, 0.01f);
}

TEST_F(LevelDetailsTest, Level3PlaysThePassengerSceneFrom1To5Seconds) {
    StartLevel(3, 3);
    EXPECT_FALSE(active(L(3, "Plane")));
    EXPECT_FALSE(active(L(3, "PassengerScene")));
    // Samples at 1.2, 4.8 and 5.2 s sit 0.2 s off the two switches, leaving room for frame
    // rounding.
    run(1.2);
    EXPECT_TRUE(active(L(3, "PassengerScene")));
    EXPECT_FALSE(active(L(3, "Camera")));
    run(3.6);  // 4.8 s
    EXPECT_TRUE(active(L(3, "PassengerScene")));
    run(0.4);  // 5.2 s
    EXPECT_FALSE(active(L(3, "PassengerScene")));
    EXPECT_TRUE(active(L(3, "Plane")));
    EXPECT_TRUE(active(L(3, "Camera")));
    // Back on its runway, where it was.
    EXPECT_NEAR(obj(L(3, "Plane")).transform().position().z, obj(L(3, "Spawn")).transform().position().z, 0.5f);
}

TEST_F(LevelDetailsTest, Level4SpraysRunWhileSkimmingTheWaves) {
    StartLevel(4, 4);
    CloseBriefing();
    auto* left = obj(L(4, "Plane/SprayLeft")).get_component<engine::ParticleSystem>();
    auto* right = obj(L(4, "Plane/SprayRight")).get_component<engine::ParticleSystem>();
    EXPECT_FALSE(left->emission_enabled());
    Put(L(4, "Plane"), vec3(0, 2.5f, 1200));  // 1.7 m between the wheels and the waves
    EXPECT_TRUE(left->emission_enabled());
    EXPECT_TRUE(right->emission_enabled());
    EXPECT_TRUE(active(L(4, "Plane/Model")));
    Put(L(4, "Plane"), vec3(0, 30, 1300));
    EXPECT_FALSE(left->emission_enabled());
    EXPECT_FALSE(right->emission_enabled());
    EXPECT_TRUE(logged("trigger exit"));
    // Time for a late failure to show up: the low pass must not count as a crash.
    run(2.0);
    EXPECT_FALSE(logged("Game Over Fun"));
}

TEST_F(LevelDetailsTest, Level6GateRefusesSixRingsAndOpensAtSeven) {
    AeroplaneController::points = 0;  // as at the start of the app
    StartLevel(6, 6);
    CloseBriefing();
    const vec3 rings[] = {{0, 40, 1000}, {0, 45, 1350}, {60, 50, 1700}, {200, 50, 2000},
                          {400, 50, 2200}, {650, 50, 2300}, {900, 50, 2300}};
    // Six rings at 10 points each make 60, one ring short of the gate's 70.
    for (int i = 0; i < 6; ++i) Put(L(6, "Plane"), rings[i]);
    EXPECT_EQ(AeroplaneController::points, 60);
    const vec3 gate(1500, 40, 1650);
    Put(L(6, "Plane"), gate);
    EXPECT_TRUE(active(L(6, "Controls/GetMorePoints")));
    EXPECT_FALSE(active(L(6, "LandingZone")));
    EXPECT_TRUE(active(L(6, "Checkpoint/Gate")));
    // Leaving the gate lets the later Put enter it afresh, and the 5 s outlast the refusal
    // message.
    Put(L(6, "Plane"), vec3(1500, 40, 1400));  // out again
    run(5.0);
    EXPECT_FALSE(active(L(6, "Controls/GetMorePoints")));
    Put(L(6, "Plane"), rings[6]);
    EXPECT_EQ(AeroplaneController::points, 70);
    Put(L(6, "Plane"), gate);
    EXPECT_TRUE(active(L(6, "LandingZone")));
    EXPECT_FALSE(active(L(6, "Checkpoint/Gate")));
    EXPECT_TRUE(active(L(6, "Controls/CheckpointText")));
}

}  // namespace
}  // namespace levels_test
