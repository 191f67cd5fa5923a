// The autopilot flies the aeroplane levels and the helicopter level through the flight
// models with the player's controls only, from a fresh store, and completes them well
// inside the 200 s countdown. Levels 1 and 6 are the required proofs; 2, 3, 4 and 5 show
// the tuning leaves every flying level comfortable.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "levels/levels_1to6_routes.h"
#include "levels/levels_1to6_support.h"
#include "support/autopilot.h"
#include "vehicles/AeroplaneController.h"

namespace levels_test {
namespace {

struct Flight {
    int level;
    int unlocked;       // the store's highest unlocked level before the flight
    double within;      // seconds after the briefing closes
    int rings;          // rings the route passes
    std::vector<std::string> cleared = {};  // objects the flight must have hidden
};

void PrintTo(const Flight& f, std::ostream* os) { *os << "level " << f.level; }

class AutopilotTest : public GamePlayTest, public ::testing::WithParamInterface<Flight> {
protected:
    skyrun_test::Autopilot& Pilot() { return eng().subsystem<skyrun_test::Autopilot>(); }
    // Steps frames until the level ends either way; AUTOPILOT_TRACE=1 prints the flight.
    void FlyUntilTheEnd(double seconds) {
        const bool trace = std::getenv("AUTOPILOT_TRACE") != nullptr;
        for (int i = 0; i < seconds * 60 && !logged("Level Complete") && !logged("Game Over Fun"); ++i) {
            frame();
            if (trace && i % 30 == 0) std::printf("%6.1f %s\n", engine::time().now, Pilot().status().c_str());
        }
    }
};

TEST_P(AutopilotTest, FliesTheAeroplaneLevel) {
    const Flight& f = GetParam();
    AeroplaneController::points = 0;  // as at the start of the app
    StartLevel(f.level, f.unlocked);
    run(1.0);
    CloseBriefing();
    const double closed = engine::time().now;
    Pilot().fly_aeroplane({L(f.level, "Plane"), L(f.level, "Controls/Throttle")}, Route(f.level));
    FlyUntilTheEnd(195);
    ASSERT_TRUE(logged("Level Complete")) << Pilot().status();
    EXPECT_FALSE(logged("Game Over Fun"));
    EXPECT_LT(LoggedAt("Level Complete") - closed, f.within);
    EXPECT_EQ(Stored("levelUnlock"), f.unlocked + 1);
    // Every ring of the route flown through, and the landing's 10.
    int missed = 0;
    for (int i = 1; i <= f.rings; ++i) missed += active(L(f.level, "Rings/Ring" + std::to_string(i))) ? 1 : 0;
    EXPECT_EQ(missed, 0);
    EXPECT_EQ(AeroplaneController::points, 10 * f.rings + 10);
    for (const auto& path : f.cleared) EXPECT_FALSE(active(L(f.level, path))) << path;
}

INSTANTIATE_TEST_SUITE_P(Levels, AutopilotTest,
                         ::testing::Values(Flight{1, 1, 90, 3}, Flight{2, 2, 70, 4}, Flight{3, 3, 110, 0,
                                                  {"Stops/Stop1/Passengers", "Stops/Stop2/Passengers",
                                                   "Stops/Stop3/Passengers"}},
                                           Flight{4, 4, 90, 2}, Flight{6, 6, 110, 9}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

class HelicopterAutopilotTest : public AutopilotTest {};

TEST_F(HelicopterAutopilotTest, FliesLevel5FromPadToPadBetweenTheTowers) {
    StartLevel(5, 5);
    run(1.0);
    CloseBriefing();
    const double closed = engine::time().now;
    const std::string c = L(5, "Controls/");
    Pilot().fly_helicopter({L(5, "Heli"), c + "Up", c + "Down", c + "Left", c + "Right"}, Route(5));
    FlyUntilTheEnd(195);
    ASSERT_TRUE(logged("Level Complete")) << Pilot().status();
    EXPECT_FALSE(logged("Game Over Fun"));
    EXPECT_LT(LoggedAt("Level Complete") - closed, 120);
    EXPECT_EQ(Stored("levelUnlock"), 6);
}

}  // namespace
}  // namespace levels_test
