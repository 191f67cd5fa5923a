// Passengers and citizens.
#include <gtest/gtest.h>

#include "mission_fixture.h"
#include "missions/ChildInstantiate.h"

namespace missions_test {
namespace {

// The car comes first as a negative check: its Player tag must leave the passengers showing. Then
// the plane enters and the passengers go, while the stop itself stays active, so the controller
// hides the object it is given and not its own.
TEST_F(MissionTest, APassengerStopWaitsForTheAeroplane) {
    Start(json::array({Vehicle("Car", "Player", 0, 0), Vehicle("Plane", "Plane", 0, -20), Obj("Passengers"),
                       Zone("Stop", 100, 0, json::array({Comp("PassengerController", {{"Passenger", "Passengers"}})}),
                            false)}));
    Place("Car", 100, 0, 0);
    // Half a second gives the trigger time to see the car, so passengers still showing mean it was
    // ignored, not that nothing had run yet.
    RunGame(0.5);
    EXPECT_TRUE(active("Passengers"));
    Enter("Plane", "Stop", [&] { return !active("Passengers"); });
    EXPECT_TRUE(active("Stop"));
}

// Both moments follow from the two fields. The pack appears at AnimationStartTime, 2 s, and goes
// again WaitTimeInSeconds later, at 2 + 5 = 7 s.
TEST_F(MissionTest, ThePassengerSceneShowsFromTwoToSevenSeconds) {
    add_scene_json("GamePlay", json{{"objects", json::array({
                                                    Obj("MainCamera"),
                                                    Obj("Plane"),
                                                    Obj("PassengerPack"),
                                                    Obj("Cutscene", json::array({Comp("PassengerAnimationDidplayManager",
                                                                                      {{"MainCamera", "MainCamera"},
                                                                                       {"Plane", "Plane"},
                                                                                       {"PassengerPack", "PassengerPack"},
                                                                                       {"WaitTimeInSeconds", 5},
                                                                                       {"AnimationStartTime", 2}})})),
                                                })}}
                                       .dump());
    load("GamePlay");
    frame();
    // Taken after the first frame, because the delays are measured from when the scene starts
    // running, not from the load.
    const double start = Now();
    EXPECT_FALSE(active("Plane"));
    EXPECT_FALSE(active("PassengerPack"));
    EXPECT_TRUE(active("MainCamera"));
    const double shown = RunUntil([&] { return active("PassengerPack"); }, 3.0);
    // A change can be noticed up to one 60 Hz frame late; the 1e-9 absorbs rounding.
    EXPECT_NEAR(shown - start, 2.0, 1.0 / 60 + 1e-9);
    EXPECT_FALSE(active("MainCamera"));
    // The plane stays hidden during the scene too; it comes back together with the main camera
    // when the pack goes.
    EXPECT_FALSE(active("Plane"));
    const double back = RunUntil([&] { return !active("PassengerPack"); }, 6.0);
    EXPECT_NEAR(back - start, 7.0, 1.0 / 60 + 1e-9);
    EXPECT_TRUE(active("MainCamera"));
    EXPECT_TRUE(active("Plane"));
}

class CitizensTest : public skyrun_test::EngineTest {
protected:
    // Builds the inactive children C0, C1 and so on under Citizens, with the spawner as a separate
    // object. It runs no frame itself, so the caller's first frame marks the start of the timing.
    void Start(int children, float wait) {
        json kids = json::array();
        for (int i = 0; i < children; ++i) kids.push_back(Obj("C" + std::to_string(i), json::array(), json::array(), false));
        add_scene_json("City", json{{"objects", json::array({Obj("Citizens", json::array(), kids),
                                                            Obj("Spawner", json::array({Comp("ChildInstantiate",
                                                                                             {{"Parent", "Citizens"},
                                                                                              {"InstantiateWait", wait}})}))})}}
                                   .dump());
        load("City");
    }
};

TEST_F(CitizensTest, FourCitizensComeAtZeroOneAndAHalfThreeAndFourAndAHalfSeconds) {
    Start(4, 1.5f);
    frame();
    const double start = eng().time().now;
    // -1 means not seen awake. A citizen that never wakes keeps it and so misses its expected time
    // below.
    std::vector<double> woke(4, -1);
    woke[0] = active("Citizens/C0") ? start : -1;
    // The last citizen is due at 3 * 1.5 = 4.5 s, so 6 s leaves room for a late one to be
    // recorded.
    while (eng().time().now < start + 6) {
        frame();
        for (int i = 1; i < 4; ++i)
            if (woke[i] < 0 && active("Citizens/C" + std::to_string(i))) woke[i] = eng().time().now;
    }
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(woke[i] - start, 1.5 * i, 1.0 / 60 + 1e-9) << "citizen " << i;
    EXPECT_EQ(obj("Spawner").get_component<ChildInstantiate>()->NoOfChilds, 4);
}

// Runs for 2 s, past the 1 s wait, so a spawner that tried a further step on the empty parent
// would get its chance to fail.
TEST_F(CitizensTest, NoChildrenNothingToDo) {
    Start(0, 1.0f);
    run(2.0);
    EXPECT_EQ(obj("Citizens").child_count(), 0u);
}

}  // namespace
}  // namespace missions_test
