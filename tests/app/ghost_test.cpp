// A level's best play keeps a ghost track beside its best run; the next play's ghost flies
// that track on the play clock, changes nothing the recording holds, and a track that is cut
// short or of other level content is refused with a log line and shows no ghost.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/options.h"
#include "engine/core/ghost_track.h"

#include "support/process.h"
#include "support/report.h"

namespace ghost {
namespace {

using nlohmann::json;

// The level's number must stay at index 4, because the level 9 test overwrites it there. Extra
// options go at the end.
std::vector<std::string> Level2(const std::string& data, double seconds, const std::vector<std::string>& more = {}) {
    std::vector<std::string> a = {SKYRUN_BINARY, "--headless", "--offline", "--level", "2", "--autopilot", "--seconds",
                                  std::to_string(seconds), "--data-dir", data, "--scenes", SKYRUN_SCENES_DIR,
                                  "--report", "-"};
    a.insert(a.end(), more.begin(), more.end());
    return a;
}

std::string TrackFile(const std::string& data) { return data + "/best_runs/level_02.skyrun-ghost"; }

// Looks for a part of a line, so callers need not repeat the paths and times around it.
bool Logged(const json& report, const std::string& part) {
    for (const auto& l : report["log"])
        if (l["text"].get<std::string>().find(part) != std::string::npos) return true;
    return false;
}

// The autopilot's completion of level 2 sets the first best, and with it the track.
engine::GhostTrack FirstBest(const std::string& data) {
    // The 300 seconds are a limit that leaves the autopilot time to finish the level; without a
    // finish there would be no best and no track.
    const auto first = skyrun_test::RunAndReadReport(Level2(data, 300));
    EXPECT_EQ(first.status, 0) << first.err;
    // These checks do not stop at a failure, since googletest's ASSERT macros cannot be used in a
    // function that returns a value. The track may therefore come back empty, and a caller that
    // reads its lists has to check them first.
    EXPECT_TRUE(first.report["bests"].contains("2")) << first.report.dump();
    engine::GhostTrack t;
    std::string err;
    EXPECT_TRUE(engine::read_ghost_track(TrackFile(data), t, err)) << err;
    if (first.report["bests"].contains("2")) {
        // The track and the store must agree on the time to the last bit of the reported number.
        EXPECT_DOUBLE_EQ(t.final_time, first.report["bests"]["2"]["time"].get<double>());
    }
    return t;
}

TEST(Ghost, ABestPlayOfLevel2WritesItsTrackAndTheNextPlaysGhostFliesIt) {
    skyrun_test::TempDir dir("ghost-track");
    const std::string data = dir.path + "/data";
    const engine::GhostTrack t = FirstBest(data);
    ASSERT_FALSE(t.poses.empty());
    EXPECT_EQ(t.level, 2);
    ASSERT_FALSE(t.hand_overs.empty());
    ASSERT_FALSE(t.splits.empty());
    EXPECT_EQ(t.splits.back().name, "finish");
    EXPECT_NEAR(t.splits.back().t, t.final_time, 0.002);
    // 19 instead of 20 leaves some room: a play of 60 s would have about 1200 poses and needs 1140
    // to pass.
    EXPECT_GE(t.poses.size(), static_cast<size_t>(t.final_time * 19)) << "20 poses a second";
    // The first hand-over names the vehicle the play starts with, which is the one watched below.
    const std::string vehicle = t.hand_overs.front().name;

    // The same autopilot play again, stopped at three times: its ghost is where the track
    // says for the play clock, and (the same play) where the vehicle itself is.
    for (double seconds : {6.0, 20.0, 45.0}) {
        // Watching the vehicle puts its position into the report's objects, beside the ghost's
        // own.
        const auto r = skyrun_test::RunAndReadReport(Level2(data, seconds, {"--watch", vehicle}));
        ASSERT_EQ(r.status, 0) << r.err;
        const json& g = r.report["ghost"];
        ASSERT_EQ(g["source"], "best") << g.dump();
        const double clock = g["time"].get<double>();
        // Run time includes the briefing, so the clock lags behind it by less than 3 s: after a
        // run of 20 s it must be past 17.
        EXPECT_GT(clock, seconds - 3) << "the play clock runs from the briefing's close";
        // The expected place is worked out here from the track file at the clock the game
        // reported, so the test does not depend on when exactly the run stopped.
        const engine::vec3 want = engine::ghost_pose_at(t, clock).position;
        const engine::vec3 at(g["position"][0].get<float>(), g["position"][1].get<float>(),
                              g["position"][2].get<float>());
        EXPECT_LE(glm::length(at - want), 0.01f) << seconds;
        ASSERT_TRUE(r.report["objects"][vehicle]["active"].get<bool>()) << vehicle;
        const json& p = r.report["objects"][vehicle]["position"];
        const engine::vec3 player(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
        // The limit is wider than the 0.01 above because this sets a track of about 20 poses a
        // second against the moving vehicle itself, not against the track.
        EXPECT_LE(glm::length(at - player), 0.05f) << seconds << ": the ghost of this very play";
    }
}

TEST(Ghost, ADeliveryLevelsTrackFollowsEachVehicleInTurnAndNotesEachGoalOnThePlayClock) {
    skyrun_test::TempDir dir("ghost-level9");
    const std::string data = dir.path + "/data";
    auto args = Level2(data, 300);
    // Index 4 is the level's number in the list Level2 builds; the rest of the command serves
    // level 9 unchanged.
    args[4] = "9";
    const auto run = skyrun_test::RunAndReadReport(args);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(run.report["bests"].contains("9")) << run.report.dump();
    engine::GhostTrack t;
    std::string err;
    ASSERT_TRUE(engine::read_ghost_track(data + "/best_runs/level_09.skyrun-ghost", t, err)) << err;
    std::vector<std::string> vehicles, splits;
    for (const auto& h : t.hand_overs) vehicles.push_back(h.name);
    for (const auto& m : t.splits) splits.push_back(m.name);
    EXPECT_EQ(vehicles, (std::vector<std::string>{"Levels/Level09/Car1", "Levels/Level09/Car2", "Levels/Level09/Truck"}));
    // Three vehicles give two hand-over splits: the first vehicle is in the hand_overs list but
    // its start is no split. Comparing whole lists checks the order and the count together.
    EXPECT_EQ(splits, (std::vector<std::string>{"hand-over", "Dest1", "hand-over", "Dest2", "TruckDestination", "finish"}));
    // Equal times are allowed, so a goal and the finish may fall on the same moment.
    for (size_t i = 1; i < t.splits.size(); ++i) EXPECT_LE(t.splits[i - 1].t, t.splits[i].t) << splits[i];
    // The truck's ghost is the truck from its hand-over on.
    EXPECT_EQ(engine::ghost_vehicle_at(t, t.hand_overs[2].t + 0.1), "Levels/Level09/Truck");
    EXPECT_DOUBLE_EQ(t.final_time, run.report["bests"]["9"]["time"].get<double>());
}

TEST(Ghost, ARecordingIsTheSameBitsWithTheGhostShownOrNot) {
    skyrun_test::TempDir dir("ghost-record");
    const std::string data = dir.path + "/data";
    // Called for what it leaves in the data folder: without a stored best and its track, "--ghost
    // best" would have nothing to show.
    FirstBest(data);
    const auto on = skyrun_test::RunAndReadReport(Level2(data, 30, {"--ghost", "best", "--record", dir.path + "/on.run"}));
    // The two runs differ in the ghost option and the output file alone, so a difference in the
    // bytes would come from the ghost.
    const auto off = skyrun_test::RunAndReadReport(Level2(data, 30, {"--ghost", "off", "--record", dir.path + "/off.run"}));
    ASSERT_EQ(on.status, 0) << on.err;
    ASSERT_EQ(off.status, 0) << off.err;
    EXPECT_EQ(on.report["ghost"]["source"], "best");
    EXPECT_EQ(off.report["ghost"]["source"], "none");
    const std::string a = skyrun_test::read_text(dir.path + "/on.run");
    // Two empty texts would be equal, so the comparison below means something only once this
    // holds.
    ASSERT_FALSE(a.empty());
    // Compared inside EXPECT_TRUE so that a failure prints the message and not two whole
    // recordings.
    EXPECT_TRUE(a == skyrun_test::read_text(dir.path + "/off.run")) << "the ghost changed the recording";
    // The recording made with the ghost on must also play back without a fault.
    const auto replay = skyrun_test::RunAndReadReport({SKYRUN_BINARY, "--headless", "--replay", dir.path + "/on.run",
                                                       "--scenes", SKYRUN_SCENES_DIR, "--report", "-"});
    EXPECT_EQ(replay.status, 0) << replay.err;
}

TEST(Ghost, ATrackCutShortOrOfOtherContentIsRefusedWithALogLineAndNoGhost) {
    skyrun_test::TempDir dir("ghost-refused");
    const std::string data = dir.path + "/data";
    const engine::GhostTrack good = FirstBest(data);
    // A copy with one field changed and then encoded afresh, so the file is whole and the key
    // alone can be the ground for refusal. The version copy below works the same way.
    engine::GhostTrack other_content = good;
    other_content.level_key = engine::level_content_key("another level 2");
    engine::GhostTrack other_version = good;
    other_version.game_version = "0.9";
    const std::string bytes = engine::encode_ghost_track(good);
    struct Case {
        const char* name;
        std::string file;
        const char* logged;
    };
    const Case cases[] = {
        {"cut short", bytes.substr(0, bytes.size() * 2 / 3), "cut short or damaged"},
        {"other content", engine::encode_ghost_track(other_content), "is a run of other content of level 2; no ghost"},
        {"another version", engine::encode_ghost_track(other_version), "is from game version 0.9"},
    };
    for (const Case& c : cases) {
        // The case's file replaces the track while the stored best stays, so the game expects a
        // ghost and has to turn this one down.
        skyrun_test::write_text(TrackFile(data), c.file);
        const auto r = skyrun_test::RunAndReadReport(Level2(data, 5));
        // A refused track does not fail the run, which goes on without a ghost and ends in 0.
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.report["ghost"]["source"], "none") << c.name;
        EXPECT_TRUE(Logged(r.report, c.logged)) << c.name << ": " << r.report["log"].dump();
    }
}

TEST(Ghost, TheGhostOptionTakesOffOrBestAndIsListedInTheHelp) {
    // The program's name goes in first, as in a real argv. The pointers are taken after that
    // insert, since it can move the strings, and they stay good through the call because args is
    // the lambda's own copy.
    auto parse = [](std::vector<std::string> args, skyrun::Options& o, std::string& err) {
        args.insert(args.begin(), "skyrun");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        return skyrun::parse_options(static_cast<int>(argv.size()), argv.data(), o, err);
    };
    for (const char* v : {"off", "best", "autopilot", "faster"}) {
        skyrun::Options o;
        std::string err;
        ASSERT_TRUE(parse({"--headless", "--ghost", v}, o, err)) << err;
        EXPECT_EQ(o.ghost, std::optional<std::string>(v));
    }
    // A wrong capital, an unknown word and a missing value: the option is case-sensitive and must
    // have an argument.
    for (std::vector<std::string> bad :
         {std::vector<std::string>{"--ghost", "Best"}, {"--ghost", "fastest"}, {"--ghost"}}) {
        skyrun::Options o;
        std::string err;
        EXPECT_FALSE(parse(bad, o, err));
        // The message has to name the option, so that the user can tell which argument was turned
        // down.
        EXPECT_NE(err.find("--ghost"), std::string::npos) << err;
    }
    // The help must list the same four values that the loop above has parsed.
    EXPECT_NE(std::string(skyrun::usage_text()).find("--ghost off|best|autopilot|faster"), std::string::npos);
}

}  // namespace
}  // namespace ghost
