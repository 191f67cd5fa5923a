// The start-up check keeps each level's ghost track in agreement with its stored best, as it
// keeps the best run: a track of another time is set aside, a finished .new of the best
// takes the place, an unfinished one is removed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/best_runs.h"
#include "engine/core/ghost_track.h"
#include "engine/core/log.h"
#include "engine/platform/prefs.h"
#include "support/process.h"

namespace ghost_check {
namespace {

namespace fs = std::filesystem;

// An encoded track for level 3. Its 40 poses reach just 1.95 s (39 * 0.05) whatever time is asked
// for, so the check has to go by final_time and not by the last pose.
std::string Track(double seconds) {
    engine::GhostTrack t;
    t.game_version = "1.0";
    t.level = 3;
    t.final_time = seconds;
    t.hand_over(0, "Level3/Plane");
    for (int i = 0; i < 40; ++i) t.add_pose(i * 0.05, engine::vec3(0, 1, i), engine::quat(1, 0, 0, 0));
    return engine::encode_ghost_track(t);
}

// What is on disk before the check and what must be there after it. An empty stored means no best
// time, an empty track or fresh means no such file, and an empty want_time means no track may be
// left in place.
struct Case {
    const char* name;
    std::optional<double> stored;
    std::optional<std::string> track, fresh;  // level_03.skyrun-ghost and its .new
    std::optional<double> want_time;          // the track in place after, by its time
    std::vector<std::string> want_aside;
    const char* want_log;
};

// googletest finds this through the type's namespace, so it has to stay beside Case; failures then
// show the name instead of raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// A true beginning with the rest gone. It must stand above kCases, which copies it while the
// file's globals are set up in order.
const std::string kCut = Track(41.5).substr(0, 100);

// The names become test names, so they hold letters alone. The 39.0 track is faster than the
// stored 41.5 and is still set aside: the store decides, not the speed.
const Case kCases[] = {
    {"TheBestsTrackIsKept", 41.5, Track(41.5), std::nullopt, 41.5, {}, ""},
    {"ATrackOfAnotherTimeIsSetAside", 41.5, Track(52.25), std::nullopt, std::nullopt,
     {"level_03.skyrun-ghost.set-aside-1"}, "in 52.250 s, the store holds 41.500 s"},
    {"AFinishedNewTrackOfTheBestTakesThePlace", 41.5, Track(52.25), Track(41.5), 41.5, {},
     "it is now its ghost track"},
    {"ANewTrackOfAnotherTimeIsSetAside", 41.5, Track(41.5), Track(39.0), 41.5,
     {"level_03.skyrun-ghost.new.set-aside-1"}, "the store holds 41.500 s"},
    {"AnUnfinishedNewTrackIsRemoved", 41.5, Track(41.5), kCut, 41.5, {}, "removed the unfinished"},
    {"ACutTrackIsSetAside", 41.5, kCut, std::nullopt, std::nullopt, {"level_03.skyrun-ghost.set-aside-1"},
     "cut short or damaged"},
    {"ATrackOfALevelWithNoBestIsSetAside", std::nullopt, Track(41.5), std::nullopt, std::nullopt,
     {"level_03.skyrun-ghost.set-aside-1"}, "the level has no best time"},
};

class GhostCheck : public testing::TestWithParam<Case> {
protected:
    // The log is shared by the cases of this process, and a line from an earlier one could satisfy
    // want_log.
    void SetUp() override { engine::debug_log().clear(); }
    skyrun_test::TempDir dir_{"ghost-check"};
};

TEST_P(GhostCheck, LeavesOnlyTheStoredBestsTrackInPlace) {
    const Case& c = GetParam();
    const std::string data = dir_.path;
    const std::string track = skyrun::best_ghost_file(data, 3);
    {
        // The inner scope closes this store before the check gets one of its own, so the best is
        // read back from the file.
        engine::SqlitePrefStore s(data + "/prefs.sqlite3");
        if (c.stored) {
            ASSERT_TRUE(s.set_best(3, {*c.stored, 30}));
        }
    }
    fs::create_directories(fs::path(track).parent_path());
    if (c.track) skyrun_test::write_text(track, *c.track);
    if (c.fresh) skyrun_test::write_text(track + ".new", *c.fresh);

    engine::SqlitePrefStore store(data + "/prefs.sqlite3");
    skyrun::check_best_runs(data, store);

    engine::GhostTrack t;
    std::string err;
    if (c.want_time) {
        ASSERT_TRUE(engine::read_ghost_track(track, t, err)) << err;
        EXPECT_DOUBLE_EQ(t.final_time, *c.want_time);
    } else {
        EXPECT_FALSE(fs::exists(track));
    }
    // The whole folder listing is compared, so a leftover .new fails the case as well. Both lists
    // are sorted because a directory is read in no set order.
    std::vector<std::string> want = c.want_aside;
    if (c.want_time) want.push_back("level_03.skyrun-ghost");
    std::sort(want.begin(), want.end());
    std::vector<std::string> got;
    for (const auto& e : fs::directory_iterator(fs::path(data) / "best_runs")) got.push_back(e.path().filename().string());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);
    if (*c.want_log) {
        bool seen = false;
        for (const auto& e : engine::debug_log().entries()) seen = seen || e.text.find(c.want_log) != std::string::npos;
        EXPECT_TRUE(seen) << "no log line with: " << c.want_log;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GhostCheck, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace ghost_check
