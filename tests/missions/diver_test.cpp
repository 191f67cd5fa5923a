// The diver level: rings, balloons, the goal zone's verdict.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "mission_fixture.h"
#include "missions/DiverController1.h"
#include "missions/DiverTrigger.h"

namespace missions_test {
namespace {

// The three zones sit at x 30, 60 and 100 and reach 2 units either side, so a diver at the origin
// touches none of them. The Rings label starts as "-", and Listener and AnimatedDiver start
// active, so the checks made right after loading pass only if the scripts changed them.
json DiverScene(int rings_to_win) {
    json diver = Vehicle("Diver", "Player", 0, 0,
                         json::array({Comp("DiverController1",
                                           {{"RingCounter", "Rings"}, {"speed", 3.5}, {"AUDIOLISTENER", "Listener"}})}));
    json ring = Zone("Ring", 30, 0, json::array(), false);
    ring["tag"] = "Ring";
    json balloon = Zone("Balloon", 60, 0, json::array(), false);
    balloon["tag"] = "Balloon";
    return json::array({diver, Label("Rings", "-"), Obj("Listener"), Obj("AnimatedDiver"), ring, balloon,
                        Zone("Goal", 100, 0,
                             json::array({Comp("DiverTrigger", {{"AnimatedPlayer", "AnimatedDiver"},
                                                                {"MaxRingCountToWin", rings_to_win}})}),
                             false)});
}

class DiverTest : public MissionTest {
protected:
    // Needs a loaded scene that still holds the diver: the component is dereferenced without a
    // check.
    DiverController1& diver() { return *obj("Diver").get_component<DiverController1>(); }
    // Through the ring and back out, so the next pass is a new entry.
    void PassRing() {
        // Counting from the current value lets the helper be called repeatedly within one test.
        const int before = diver().RingCount;
        Enter("Diver", "Ring", [&] { return diver().RingCount == before + 1; });
        // Leaving needs frames of its own. About six pass in 0.1 s, so a physics step sees the
        // diver outside before the next placement.
        Place("Diver", 0, 0, 0);
        RunGame(0.1);
    }
};

TEST_F(DiverTest, StartTakesTheBodyShowsTheCountAndHidesTheSpareListener) {
    Start(DiverScene(3));
    EXPECT_EQ(diver().rb.get(), obj("Diver").get_component<engine::Rigidbody>());
    EXPECT_EQ(Text("Rings"), "0");
    EXPECT_FALSE(active("Listener"));
    EXPECT_FALSE(active("AnimatedDiver"));
}

TEST_F(DiverTest, TheSameRingTwiceCountsTwice) {
    Start(DiverScene(3));
    PassRing();
    PassRing();
    EXPECT_EQ(diver().RingCount, 2);
    EXPECT_EQ(Text("Rings"), "2");
    EXPECT_TRUE(logged("Rings=1"));
    EXPECT_TRUE(logged("Rings=2"));
    EXPECT_TRUE(active("Ring"));  // the ring stays
}

struct Verdict {
    int rings;
    bool wins;
};

class DiverVerdictTest : public DiverTest, public ::testing::WithParamInterface<Verdict> {};

TEST_P(DiverVerdictTest, TheGoalDecidesOnArrivalAndReportsThreeSecondsLater) {
    const Verdict c = GetParam();
    Start(DiverScene(3));
    for (int i = 0; i < c.rings; ++i) PassRing();
    // The diver going inactive marks the arrival, and the time returned is the base for the
    // three-second wait.
    const double arrived = Enter("Diver", "Goal", [&] { return !active("Diver"); });
    EXPECT_TRUE(active("AnimatedDiver"));
    EXPECT_EQ(obj("Goal").get_component<DiverTrigger>()->Rings, c.rings);
    RunGame(2.9);
    EXPECT_FALSE(gm().isCompleted || gm().isOver);
    // The window covers 2.9 to 3.4 s after arrival. Without a verdict RunUntil returns -1, the
    // difference turns negative and the next check fails.
    const double decided = RunUntil([&] { return gm().isCompleted || gm().isOver; }, 0.5);
    EXPECT_NEAR(decided - arrived, 3.0, 1.0 / 60 + 1e-9);
    EXPECT_EQ(Completed(), c.wins);
    EXPECT_EQ(Failed(), !c.wins);
}

// With a target of 3, the cases lie on the limit, one below it, one above it and at zero rings.
INSTANTIATE_TEST_SUITE_P(Boundary, DiverVerdictTest,
                         ::testing::Values(Verdict{3, true}, Verdict{2, false}, Verdict{4, true}, Verdict{0, false}));

TEST_F(DiverTest, ABalloonFailsAtOnceAndRemovesTheDiverHalfASecondLater) {
    Start(DiverScene(3));
    const double hit = Enter("Diver", "Balloon", [&] { return gm().isOver; });
    EXPECT_TRUE(Failed());
    // The listener was hidden at the start, so finding it active shows that the balloon switched
    // it back on.
    EXPECT_TRUE(active("Listener"));
    RunGame(0.45);
    EXPECT_NE(find("Diver"), nullptr);
    const double gone = RunUntil([&] { return find("Diver") == nullptr; }, 0.3);
    EXPECT_NEAR(gone - hit, 0.5, 1.0 / 60 + 1e-9);
}

TEST_F(DiverTest, ABalloonAfterACompletionLeavesTheLevelCompletedButStillRemovesTheDiver) {
    Start(DiverScene(3));
    gm().LevelComplete();
    eng().set_time_scale(1);  // keep game time running past the completion
    RunGame(0.3);
    // The waits below are measured in game time, so the scale is set to 1 again before them.
    eng().set_time_scale(1);
    // The listener is the signal here because the game-over panel stays down in this case.
    Enter("Diver", "Balloon", [&] { return active("Listener"); });
    RunGame(0.6);
    EXPECT_EQ(find("Diver"), nullptr);
    EXPECT_TRUE(Completed());
    EXPECT_FALSE(Failed());
    // The flag is set even though the completed panel stays up, so isOver alone doesn't tell which
    // result the player sees.
    EXPECT_TRUE(gm().isOver);
}

TEST_F(DiverTest, TheStickPushesInTheWaterPlaneOnly) {
    Start(DiverScene(3));
    auto& body = *obj("Diver").get_component<engine::Rigidbody>();
    eng().input().set_axis("Horizontal", 0);
    eng().input().set_axis("Vertical", 0);
    frame();
    EXPECT_EQ(body.pending_force(), engine::vec3(0.0f));
    EXPECT_EQ(body.velocity(), engine::vec3(0.0f));
    eng().input().set_axis("Horizontal", 1);
    eng().input().set_axis("Vertical", -0.5f);
    frame();  // the push of this frame waits for the next physics step
    // Axis times speed gives 1 * 3.5 = 3.5 on x and -0.5 * 3.5 = -1.75 on z. Both are exact in
    // binary floating point, so plain equality works.
    EXPECT_EQ(body.pending_force(), engine::vec3(3.5f, 0, -1.75f));
    RunGame(1.0);
    const engine::vec3 v = body.velocity();
    EXPECT_GT(v.x, 0);
    // The velocity keeps the ratio of the axes, 1 to -0.5, so x is -2 times z whatever speed was
    // reached.
    EXPECT_NEAR(v.x, -2 * v.z, 1e-3f);
    EXPECT_EQ(v.y, 0);
}

}  // namespace
}  // namespace missions_test
