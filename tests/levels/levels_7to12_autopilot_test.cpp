// The aeroplane routes of levels 7, 8 and 10 flown for real: the test autopilot works the
// stick, rudder and throttle lever of the level's own controls, through the flight model,
// from take-off on the runway to the landing, well inside the countdown (and, in level 10,
// on the fuel the aeroplane has).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/prefs.h"
#include "levels_7to12_routes.h"
#include "progress/Preferences.h"
#include "support/autopilot.h"
#include "support/engine_fixture.h"
#include "support/process.h"
#include "vehicles/AeroplaneController.h"

namespace levels_7to12 {
namespace {

std::string L(int n, const std::string& path) {
    char root[16];
    std::snprintf(root, sizeof root, "Level%02d", n);
    return std::string("Levels/") + root + "/" + path;
}

std::vector<skyrun_test::Waypoint> Through(std::initializer_list<std::vector<engine::vec3>> legs,
                                           const engine::vec3& touchdown) {
    std::vector<skyrun_test::Waypoint> route;
    for (const auto& leg : legs)
        for (const auto& p : leg) route.push_back({p, 0, false});
    route.push_back({touchdown, 0, true});
    return route;
}

class Levels7to12Flight : public skyrun_test::EngineTest {
protected:
    // The real scenes with a SQLite store of its own in a new folder, holding `level` as
    // both the current and the highest unlocked level; the briefing is closed after 1 s.
    void Start(int level) {
        level_ = level;
        data_dir_ = skyrun_test::temp_dir("levels7to12-flight-" + std::to_string(level));
        engine::set_prefs(std::make_unique<engine::SqlitePrefStore>(engine::default_prefs_path(data_dir_)));
        Preferences::Instance()->Level(level);
        Preferences::Instance()->LevelUnlock(level);
        AeroplaneController::points = 0;  // as when the app starts
        std::string err;
        ASSERT_TRUE(eng().load_build_order_file(std::string(SKYRUN_SCENES_DIR) + "/build.json", err)) << err;
        load("GamePlay");
        run(1.0);
        click("Canvas/pnMission/Card/btnClose");
        closed_ = engine::time().now;
    }
    skyrun_test::Autopilot& Pilot() { return eng().subsystem<skyrun_test::Autopilot>(); }
    void Fly(const std::vector<skyrun_test::Waypoint>& route) {
        Pilot().fly_aeroplane({L(level_, "Plane"), L(level_, "Controls/PlaneControls/Throttle")}, route);
    }
    // Steps frames until the level ends either way; LEVELS_TRACE=1 prints the flight.
    void UntilTheEnd(double seconds) {
        const bool trace = std::getenv("LEVELS_TRACE") != nullptr;
        for (int i = 0; i < seconds * 60 && !logged("Level Complete") && !logged("Game Over Fun"); ++i) {
            frame();
            if (trace && i % 60 == 0) std::printf("%6.1f %s\n", engine::time().now, Pilot().status().c_str());
        }
    }
    double LoggedAt(const std::string& text) const {
        for (const auto& e : engine::debug_log().entries())
            if (e.text == text) return e.time;
        return -1;
    }
    int MissedRings(int count) {
        int missed = 0;
        for (int i = 1; i <= count; ++i) missed += active(L(level_, "Rings/Ring" + std::to_string(i))) ? 1 : 0;
        return missed;
    }
    void ExpectCompletedWithin(double seconds) {
        if (std::getenv("LEVELS_TRACE")) std::printf("completed %.1f s after the briefing\n", LoggedAt("Level Complete") - closed_);
        ASSERT_TRUE(logged("Level Complete")) << Pilot().status();
        EXPECT_FALSE(logged("Game Over Fun"));
        EXPECT_LT(LoggedAt("Level Complete") - closed_, seconds);
        EXPECT_EQ(Preferences::Instance()->LevelUnlock(), level_ + 1);
    }

    int level_ = 0;
    double closed_ = 0;
    std::string data_dir_;
};

TEST_F(Levels7to12Flight, Level7IsFlownThroughBothCheckpointsAndLanded) {
    Start(7);
    Fly(Through({kLevel7Flight}, kLevel7Touchdown[0]));
    UntilTheEnd(195);
    ExpectCompletedWithin(120);
    const int rings = static_cast<int>(kLevel7RingsA.size() + kLevel7RingsB.size());
    EXPECT_EQ(MissedRings(rings), 0);
    EXPECT_EQ(AeroplaneController::points, 10 * rings + 10);  // every ring, and the landing
    EXPECT_FALSE(active(L(7, "Checkpoint2/Gate")));
}

TEST_F(Levels7to12Flight, Level8IsFlownDownTheValleyThroughTheTwoHundredPointGate) {
    Start(8);
    Fly(Through({kLevel8Flight}, kLevel8Touchdown[0]));
    UntilTheEnd(195);
    ExpectCompletedWithin(140);
    const int rings = static_cast<int>(kLevel8RingsA.size() + kLevel8RingsB.size());
    EXPECT_EQ(MissedRings(rings), 0);
    EXPECT_EQ(AeroplaneController::points, 10 * rings + 10);
}

TEST_F(Levels7to12Flight, Level10DrivesBothCarsThenFliesTheAeroplaneOnItsFuel) {
    Start(10);
    eng().input().set_axis("Vertical", 1);  // each car's stop lies straight ahead of it
    for (int i = 0; i < 60 * 60 && !active(L(10, "Plane")); ++i) frame();
    ASSERT_TRUE(active(L(10, "Plane")));
    eng().input().set_axis("Vertical", 0);
    const double switched = engine::time().now;
    Fly(Through({kLevel10Rings, kLevel10Gate}, kLevel10Touchdown[0]));
    UntilTheEnd(150);
    ExpectCompletedWithin(120);
    // The landing came before the tank ran dry (100 s after the aeroplane took over).
    EXPECT_LT(LoggedAt("Level Complete") - switched, 100);
    EXPECT_EQ(MissedRings(static_cast<int>(kLevel10Rings.size())), 0);
}

}  // namespace
}  // namespace levels_7to12
