// The per-level set-up scripts and the level 2 instruction panel.
#include <gtest/gtest.h>

#include "engine/ui/scrollbar.h"
#include "mission_fixture.h"
#include "missions/level_1/Level1.h"
#include "progress/GameManager.h"

namespace missions_test {
namespace {

// The parameter is the component type exactly as it is written in scene data, namespace included.
class LevelSetupTest : public MissionTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(LevelSetupTest, GivesTheControllerA200SecondCountdownOneSecondIn) {
    Start(json::array({Obj("Level", json::array({Comp(GetParam())}))}));
    // An arbitrary value other than 200, so the moment the set-up script writes its own can be
    // seen. At 0.9 s it has to be untouched, and 0.2 s later replaced.
    gm().time = 17;
    RunGame(0.9);
    EXPECT_EQ(gm().time, 17);
    RunGame(0.2);
    EXPECT_EQ(gm().time, 200);
    RunGame(3.0);  // steps run, but the briefing has not been closed
    EXPECT_EQ(gm().time, 200);
    // The flag is static and SetUp cleared it, so the count has stood still until now. Raising it
    // here takes the place of closing the briefing.
    GameManager::isTimerActive = true;
    RunGame(2.0);
    // Two seconds of game time take two off the count, 200 to 198, and the label has to show the
    // same number.
    EXPECT_EQ(gm().time, 198);
    EXPECT_EQ(Text("UI/pnGamePlay/timer"), "198");
}

// Test names can't contain colons, so the suffix keeps the first seven characters:
// "Level_1::Level1" becomes "Level_1".
INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelSetupTest,
                         ::testing::Values("Level_1::Level1", "Level_2::Level2", "Level_3::Level3",
                                           "Level_4::Level4", "Level_5::Level5", "Level_6::Level6",
                                           "Level_7::Level7", "Level_8::Level8"),
                         [](const auto& info) { return info.param.substr(0, 7); });

class LevelOneTest : public MissionTest {
protected:
    // ThrottleUp starts hidden while the other two instructions start shown, the reverse of what
    // the set-up does to them at a neutral throttle, so the checks prove the script acted. The
    // scrollbar is wired through the field abc. Start runs one frame, so the throttle given here
    // has been looked at once when this returns.
    void StartLevelOne(float throttle) {
        Start(json::array({
            Obj("Throttle", json::array({Comp("Scrollbar", {{"value", throttle}})})),
            Obj("ThrottleUp", json::array(), json::array(), false),
            Obj("ThrottleDown"),
            Obj("JoystickUp"),
            Obj("Level", json::array({Comp("Level_1::Level1", {{"ThrottleUpInstruction", "ThrottleUp"},
                                                               {"ThrottleDownInstruction", "ThrottleDown"},
                                                               {"JoystickUpInstruction", "JoystickUp"},
                                                               {"abc", "Throttle"}})})),
        }));
    }
    Level_1::Level1& setup() { return *obj("Level").get_component<Level_1::Level1>(); }
    void SetThrottle(float v) { obj("Throttle").get_component<engine::Scrollbar>()->set_value(v); }
};

TEST_F(LevelOneTest, TheJoystickInstructionShowsFromTenToTwentySeconds) {
    StartLevelOne(0.5f);  // exactly 0.5 leaves the watch alone
    EXPECT_TRUE(active("ThrottleUp"));
    EXPECT_FALSE(active("ThrottleDown"));
    EXPECT_FALSE(active("JoystickUp"));
    // With the frame run by Start, the clock stands just under 10 s here. The following steps take
    // it to about 10.1, 19.9 and 20.1, on both sides of each switch.
    RunGame(9.9);
    EXPECT_FALSE(active("JoystickUp"));
    RunGame(0.2);
    EXPECT_TRUE(active("JoystickUp"));
    RunGame(9.8);
    EXPECT_TRUE(active("JoystickUp"));
    RunGame(0.2);
    EXPECT_FALSE(active("JoystickUp"));
    // A throttle resting at 0.5 counts neither as raised nor as low, so the counter never moved.
    EXPECT_EQ(setup().instCount, 0);
}

TEST_F(LevelOneTest, ThrottleLeftLowEndsTheWatchAfterTwoFrames) {
    StartLevelOne(0.2f);  // the first frame already counted one
    // A low throttle adds one per frame, and the watch ends when the count reaches 2.
    EXPECT_EQ(setup().instCount, 1);
    frame();
    EXPECT_EQ(setup().instCount, 2);
    SetThrottle(0.9f);  // too late: the watch has ended
    frames(3);
    EXPECT_EQ(setup().instCount, 2);
    // A running watch would have shown this instruction at 0.9, as the next test sees at 0.8.
    EXPECT_FALSE(active("ThrottleDown"));
    EXPECT_TRUE(active("ThrottleUp"));
    RunGame(2.5);
    EXPECT_TRUE(active("ThrottleUp"));  // shown again by the sequence at 2 s
}

TEST_F(LevelOneTest, ThrottleRaisedThenLoweredSwapsTheInstructions) {
    StartLevelOne(0.8f);
    EXPECT_FALSE(active("ThrottleUp"));
    EXPECT_TRUE(active("ThrottleDown"));
    EXPECT_EQ(setup().instCount, 0);
    // The counter goes 0, 1, 1, 2 through this test. A raised throttle neither adds to it nor
    // resets it, so the two low frames that end the watch needn't follow one another.
    SetThrottle(0.3f);
    frame();
    EXPECT_FALSE(active("ThrottleDown"));
    EXPECT_EQ(setup().instCount, 1);
    SetThrottle(0.8f);
    frame();
    EXPECT_TRUE(active("ThrottleDown"));  // the watch still runs
    SetThrottle(0.1f);
    frame();
    EXPECT_EQ(setup().instCount, 2);
    SetThrottle(0.9f);
    frame();
    EXPECT_FALSE(active("ThrottleDown"));  // ended
}

class RouteLevelTest : public MissionTest, public ::testing::WithParamInterface<std::string> {};

// The scene holds the opposite state, first checkpoint hidden, second and landing shown, so each
// of the three checks depends on the set-up script having run.
TEST_P(RouteLevelTest, StartsWithOnlyTheFirstCheckpointShown) {
    Start(json::array({
        Obj("Cp1", json::array(), json::array(), false),
        Obj("Cp2"),
        Obj("Landing"),
        Obj("Level", json::array({Comp(GetParam(), {{"Checkpoint1", "Cp1"},
                                                    {"Checkpoint2", "Cp2"},
                                                    {"finishingPoint", "Landing"}})})),
    }));
    EXPECT_TRUE(active("Cp1"));
    EXPECT_FALSE(active("Cp2"));
    EXPECT_FALSE(active("Landing"));
    // Past the one-second mark, to show that wiring the route leaves the 200-second countdown in
    // place.
    RunGame(1.1);
    EXPECT_EQ(gm().time, 200);
}

INSTANTIATE_TEST_SUITE_P(LevelsSevenAndEight, RouteLevelTest, ::testing::Values("Level_7::Level7", "Level_8::Level8"),
                         [](const auto& info) { return info.param.substr(0, 7); });

TEST_F(MissionTest, LevelTwoInstructionPanelGoesAfterTenSeconds) {
    Start(json::array({Obj("Panel"),
                       Obj("Ctl", json::array({Comp("Level2InstructionController", {{"Instruction", "Panel"}})}))}));
    // The two runs bracket the ten-second mark, at roughly 9.9 and 10.1 s.
    RunGame(9.9);
    EXPECT_TRUE(active("Panel"));
    RunGame(0.2);
    EXPECT_FALSE(active("Panel"));
}

TEST_F(MissionTest, SetUpWithoutAControllerDoesNothing) {
    // Loaded directly because Start would add a GameManager. The two-second run then passes the
    // moment at which the set-up hands over its countdown.
    add_scene_json("Bare", R"({"objects": [{"name": "L", "components": [{"type": "Level_3::Level3"}]}]})");
    load("Bare");
    run(2.0);
    EXPECT_FALSE(logged("Game Over Fun"));
}

}  // namespace
}  // namespace missions_test
