// Best times in the real "GamePlay" scene, run headless twice on one store as a player
// plays a level twice: the first completion is a new best kept in the SQLite file, a slower
// one shows the best it did not beat, and the saved progress stays whole.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/prefs.h"
#include "script_steps.h"
#include "support/process.h"
#include "support/report.h"

namespace best_times_play {
namespace {

using nlohmann::json;
using namespace level_steps;

constexpr double kBriefingClosed = 1.5;
const std::string kBest = "Canvas/pnLevelComplete/Card/Figures/BestTime";

// Level 9 delivered by setting each vehicle down in its goal, the first `after` seconds
// after the briefing closes.
json Level9Script(double after) {
    const double t = kBriefingClosed + after;
    return {{"steps", json::array({{{"at", kBriefingClosed}, {"click", "Canvas/pnMission/Card/btnClose"}},
                                   Place(t, L(9, "Car1"), {60, 0.1, 140}), Place(t + 1, L(9, "Car2"), {222, 0.1, 100}),
                                   Place(t + 2.5, L(9, "Truck"), {180, 0.15, 322})})}};
}

struct Played {
    int status = -1;
    std::string err;
    json report;
    double completed = -1;
    std::string Best() const { return report["texts"].value(kBest, std::string()); }
    bool BestShown() const { return report["objects"][kBest].value("active", false); }
};

Played Play(const std::string& dir, double after) {
    skyrun_test::write_text(dir + "/script.json", Level9Script(after).dump());
    auto r = skyrun_test::RunAndReadReport(
        skyrun_test::LevelRunArgs(9, dir + "/script.json", 60, dir + "/data", {kBest}, "Level Complete"));
    Played out{r.status, r.err, std::move(r.report)};
    out.completed = skyrun_test::LoggedAt(out.report, "Level Complete");
    return out;
}

std::string Clock(double seconds) {
    const int whole = static_cast<int>(std::floor(seconds));
    return std::to_string(whole / 60) + (whole % 60 < 10 ? ":0" : ":") + std::to_string(whole % 60);
}

TEST(BestTimesPlay, TheFirstCompletionIsANewBestOnDiskAndASlowerOneShowsIt) {
    const std::string dir = skyrun_test::temp_dir("best-times-play");

    const Played first = Play(dir, 0.5);
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_GE(first.completed, 0);
    const double taken = first.completed - kBriefingClosed;
    EXPECT_TRUE(first.BestShown());
    // The same whole seconds as the Time figure beside it.
    const std::string time = first.report["texts"].value("Canvas/pnLevelComplete/Card/Figures/Time", std::string());
    ASSERT_EQ(time.rfind("Time ", 0), 0u) << time;
    EXPECT_EQ(first.Best(), "New best " + time.substr(5));
    std::optional<engine::BestTime> kept;
    {
        engine::SqlitePrefStore store(dir + "/data/prefs.sqlite3");
        kept = store.best(9);
        EXPECT_EQ(store.get_int("level"), 9) << "the progress is saved beside it";
    }
    ASSERT_TRUE(kept.has_value());
    EXPECT_NEAR(kept->seconds, taken, 1.0 / 60 + 1e-3);
    EXPECT_EQ(kept->points, 0);
    // The report gives the same best.
    ASSERT_TRUE(first.report.contains("bests")) << first.report.dump(1);
    EXPECT_NEAR(first.report["bests"]["9"]["time"].get<double>(), kept->seconds, 1e-6);
    EXPECT_EQ(first.report["bests"]["9"]["points"], 0);
    EXPECT_FALSE(first.report["bests"].contains("8"));

    const Played slower = Play(dir, 4.0);
    ASSERT_EQ(slower.status, 0) << slower.err;
    ASSERT_GT(slower.completed, first.completed + 2);
    EXPECT_EQ(slower.Best(), "Best " + Clock(kept->seconds));
    EXPECT_EQ(engine::SqlitePrefStore(dir + "/data/prefs.sqlite3").best(9), kept);

    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace best_times_play
