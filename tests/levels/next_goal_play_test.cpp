// The HUD's next goal on the real levels: it follows each level's own order of rings and
// gates (level 7's first checkpoint stands between two rows of rings), and a passenger stop
// once flown through is behind the pilot.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "levels/gameplay_fixture.h"
#include "levels/level_routes.h"
#include "progress/NextGoal.h"

namespace levels_test {
namespace {

using engine::vec3;

class NextGoalPlayTest : public GamePlayTest {
protected:
    // The plane set down at `at`, as the script step `place` would.
    void Put(int level, vec3 at) {
        auto* body = obj(L(level, "Plane")).get_component<engine::Rigidbody>();
        ASSERT_NE(body, nullptr);
        body->set_position(at);
        body->set_velocity({0, 0, 0});
        frames(3);
    }
    std::string Next() {
        const NextGoal* hud = engine::find_first<NextGoal>();
        const engine::GameObject* g = hud ? hud->Next() : nullptr;
        return g ? g->name : "";
    }
};

TEST_F(NextGoalPlayTest, Level7GoesThroughItsFirstRowOfRingsThenTheCheckpointThenTheSecondRow) {
    StartLevel(7, 7);
    CloseBriefing();
    frames(2);
    ASSERT_EQ(Next(), "Ring1");
    const int row_a = static_cast<int>(level_play::kLevel7RingsA.size());
    for (int i = 0; i < row_a; ++i) {
        SCOPED_TRACE(i);
        Put(7, level_play::kLevel7RingsA[i]);
        EXPECT_EQ(Next(), i + 1 < row_a ? "Ring" + std::to_string(i + 2) : "Checkpoint1");
    }
    Put(7, level_play::kLevel7Checkpoint1[0]);
    EXPECT_EQ(Next(), "Ring" + std::to_string(row_a + 1)) << "the second row, after the gate";
    EXPECT_EQ(engine::find_first<NextGoal>()->Misses(), 0);
}

TEST_F(NextGoalPlayTest, Level2SaysMissedRingForAFlightPastItsFirstRingAndNothingForOneThroughIt) {
    const std::string missed = "Canvas/pnGamePlay/NextGoal/Missed";
    const struct {
        const char* what;
        float x;  // beside the ring's centre, at its height
        bool miss;
    } table[] = {{"through the middle", 0, false}, {"30 m to its side", 30, true}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        StartLevel(2, 2);
        CloseBriefing();
        frames(2);
        ASSERT_EQ(Next(), "Ring1");
        // At flying speed, 60 m short of the ring and heading for its plane.
        auto* body = obj(L(2, "Plane")).get_component<engine::Rigidbody>();
        body->set_position({row.x, 45, 990});
        body->set_velocity({0, 0, 50});
        run(2.0);
        EXPECT_EQ(active(missed), row.miss);
        EXPECT_EQ(label(missed + "/Label"), "Missed ring");
        EXPECT_EQ(engine::find_first<NextGoal>()->Misses(), row.miss ? 1 : 0);
        EXPECT_EQ(Next(), "Ring2") << "passed or missed, ring 1 is behind";
        EXPECT_EQ(obj(L(2, "Rings/Ring1")).active_self(), row.miss) << "the aeroplane takes the ring it passes";
    }
}

TEST_F(NextGoalPlayTest, Level3PointsAtEachPassengerStopInTurnThenTheLandingZone) {
    StartLevel(3, 3);
    CloseBriefing();
    run(5.5);  // the passengers' scene is over, the plane is back on its runway
    ASSERT_EQ(Next(), "Stop1");
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        const vec3 stop = obj(L(3, "Stops/Stop" + std::to_string(i))).transform().position();
        Put(3, stop);
        EXPECT_EQ(Next(), i < 3 ? "Stop" + std::to_string(i + 1) : "LandingZone");
    }
}

}  // namespace
}  // namespace levels_test
