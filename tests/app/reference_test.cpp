// The autopilot's reference runs: the build makes one of every level, keyed to the levels it
// builds; the ghost shows it as its sources say; a track of other content, another version or
// cut short is refused with a log line and no ghost; and an autopilot ghost changes nothing in
// a recording.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/runner.h"
#include "engine/core/ghost_track.h"

#include "support/process.h"
#include "support/report.h"

namespace reference {
namespace {

using nlohmann::json;

// Checks the reference ghost tracks in the build's reference folder against the levels, and how a
// headless game uses them. Level2 builds the command line for an autopilot run of level 2,
// optionally pointing the game at another reference folder; the JSON report of that run then tells
// the ghost's source, its pose, the medals and the log. Tests that need a faster, foreign or
// damaged track read a good one, change it and write it to a temporary folder under the name
// TrackName gives, since the game looks tracks up by that name.
std::string TrackName(int level) {
    char name[32];
    std::snprintf(name, sizeof name, "level_%02d.skyrun-ghost", level);
    return name;
}

std::string BuiltTrack(int level) { return std::string(SKYRUN_BUILD_REFERENCE_DIR) + "/" + TrackName(level); }

// A failed read is recorded as a test failure but does not stop the caller, which then works on
// whatever is in the track.
engine::GhostTrack Read(const std::string& path) {
    engine::GhostTrack t;
    std::string err;
    EXPECT_TRUE(engine::read_ghost_track(path, t, err)) << err;
    return t;
}

// A headless autopilot run of level 2; `reference` "" for the build's own reference folder.
std::vector<std::string> Level2(const std::string& data, double seconds, const std::string& reference,
                                const std::vector<std::string>& more = {}) {
    std::vector<std::string> a;
    // The variable is set through env, so it reaches only the child process and this test's own
    // environment stays as it was. Without a reference the binary itself is the first argument.
    if (!reference.empty()) a = {"/usr/bin/env", "SKYRUN_REFERENCE_DIR=" + reference};
    for (const std::string& s : {std::string(SKYRUN_BINARY), std::string("--headless"), std::string("--offline"),
                                 std::string("--level"), std::string("2"), std::string("--autopilot"),
                                 std::string("--seconds"), std::to_string(seconds), std::string("--data-dir"), data,
                                 std::string("--scenes"), std::string(SKYRUN_SCENES_DIR), std::string("--report"),
                                 std::string("-")})
        a.push_back(s);
    // The extra options go last, after the "-" that belongs to --report.
    a.insert(a.end(), more.begin(), more.end());
    return a;
}

// Looks for the text anywhere in a log line. The report must hold a "log" array, because indexing
// a const json by a missing key is not allowed.
bool Logged(const json& report, const std::string& part) {
    for (const auto& l : report["log"])
        if (l["text"].get<std::string>().find(part) != std::string::npos) return true;
    return false;
}

TEST(Reference, TheBuildKeepsARunOfEveryBuiltLevelInThisVersion) {
    for (int level = 1; level <= 12; ++level) {
        SCOPED_TRACE(level);
        const engine::GhostTrack t = Read(BuiltTrack(level));
        char scene[64];
        std::snprintf(scene, sizeof scene, "/GamePlay/level_%02d.json", level);
        EXPECT_EQ(t.level, level);
        // The key is computed again from the scene file's text, so a level rebuilt without a new
        // reference run fails here.
        EXPECT_EQ(t.level_key, engine::level_content_key(skyrun_test::read_text(std::string(SKYRUN_SCENES_DIR) + scene)))
            << "the reference run is of other content than the level built";
        EXPECT_EQ(t.game_version, skyrun::kGameVersion);
        EXPECT_GT(t.final_time, 0);
        ASSERT_FALSE(t.splits.empty());
        EXPECT_EQ(t.splits.back().name, "finish");
        EXPECT_NEAR(t.splits.back().t, t.final_time, 0.002);
        // Asks for at least 19 poses a second: a run of 60 s needs 1140 or more.
        EXPECT_GE(t.poses.size(), static_cast<size_t>(t.final_time * 19));
    }
}

TEST(Reference, ANewPlayersGhostFliesTheAutopilotsRunOnThePlayClock) {
    skyrun_test::TempDir dir("reference-new-player");
    const engine::GhostTrack t = Read(BuiltTrack(2));
    // The three runs share one data directory. None may finish the level, or its best would be
    // there for the next run; the empty medals below show that none did.
    for (double seconds : {6.0, 20.0, 45.0}) {
        const auto r = skyrun_test::RunAndReadReport(Level2(dir.path + "/data", seconds, ""));
        ASSERT_EQ(r.status, 0) << r.err;
        const json& g = r.report["ghost"];
        ASSERT_EQ(g["source"], "autopilot") << "My best, with no best of the player's: " << g.dump();
        // The expected place is worked out from the track at the ghost's own time in the report,
        // so the check does not depend on how long the run took to start.
        const engine::vec3 want = engine::ghost_pose_at(t, g["time"].get<double>()).position;
        const engine::vec3 at(g["position"][0].get<float>(), g["position"][1].get<float>(),
                              g["position"][2].get<float>());
        EXPECT_LE(glm::length(at - want), 0.01f) << seconds;
        EXPECT_EQ(r.report["medals"], json::object()) << "no best, no medal";
    }
}

TEST(Reference, EachGhostChoiceShowsItsRunAndTheMedalFollowsTheReferenceTime) {
    skyrun_test::TempDir dir("reference-choices");
    const std::string fresh = dir.path + "/fresh", played = dir.path + "/played";
    // The player's best of level 2: the autopilot's own play, as fast as its reference.
    const auto first = skyrun_test::RunAndReadReport(Level2(played, 300, ""));
    ASSERT_EQ(first.status, 0) << first.err;
    // The 300 s are only a limit. A best for level 2 shows that the autopilot finished within it,
    // which the cases on the played directory rely on.
    ASSERT_TRUE(first.report["bests"].contains("2")) << first.report.dump();
    EXPECT_EQ(first.report["medals"], json({{"2", "gold"}})) << "equal to the autopilot's time is Gold";
    // The level-complete panel: the medal earned and the time to beat for the next, the
    // autopilot's time to the tenth below it.
    const double ref = Read(BuiltTrack(2)).final_time;
    char beat[64];
    // Taking off 0.01 before rounding down makes an exact tenth fall to the one below. A reference
    // of 83.45 s gives 834 tenths, shown as 1:23.4, while 83.4 s gives 833, shown as 1:23.3.
    const long tenths = std::lround(std::floor(ref * 10 - 0.01));
    std::snprintf(beat, sizeof beat, "Gold medal \u00b7 Autopilot: beat %ld:%02ld.%ld", tenths / 600, tenths / 10 % 60,
                  tenths % 10);
    EXPECT_EQ(first.report["texts"].value("Canvas/pnLevelComplete/Card/Figures/Medal", ""), beat);

    // A reference 10 s faster than that best: the best is 1.2 times it.
    engine::GhostTrack quick = Read(BuiltTrack(2));
    // Only the final time changes. The level key and the game version stay good, so the track is
    // accepted and just the comparison of times comes out differently.
    quick.final_time -= 10;
    const std::string faster_ref = dir.path + "/faster";
    std::filesystem::create_directories(faster_ref);
    skyrun_test::write_text(faster_ref + "/" + TrackName(2), engine::encode_ghost_track(quick));
    const std::string none_ref = dir.path + "/no-such-folder";

    struct Case {
        const char* what;
        // A reference to one of the two directory names above, which outlive the table.
        const std::string& data;
        std::string reference;  // "" the build's
        const char* choice;     // "" the default
        const char* source;
        const char* medal;      // "" none
    };
    const Case cases[] = {
        {"new player, default", fresh, "", "", "autopilot", ""},
        {"new player, faster", fresh, "", "faster", "autopilot", ""},
        {"new player, off", fresh, "", "off", "none", ""},
        {"new player, no reference folder", fresh, none_ref, "autopilot", "none", ""},
        {"my best", played, "", "best", "best", "gold"},
        {"autopilot", played, "", "autopilot", "autopilot", "gold"},
        {"faster, as fast as the autopilot", played, "", "faster", "best", "gold"},
        {"faster, the autopilot faster", played, faster_ref, "faster", "autopilot", "silver"},
        {"my best, no reference folder", played, none_ref, "best", "best", "bronze"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> more;
        if (*c.choice) more = {"--ghost", c.choice};
        // Eight seconds are too short to finish the level, so the best stored by the first run
        // stays the same for all the cases that use it.
        const auto r = skyrun_test::RunAndReadReport(Level2(c.data, 8, c.reference, more));
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
        EXPECT_EQ(r.report["ghost"]["source"], c.source) << c.what;
        EXPECT_EQ(r.report["medals"], *c.medal ? json({{"2", c.medal}}) : json::object()) << c.what;
        // With no folder there is one general line in the log; otherwise no line may complain
        // about the track of level 2.
        if (c.reference == none_ref) {
            EXPECT_TRUE(Logged(r.report, "reference runs: none found")) << c.what;
        } else {
            EXPECT_FALSE(Logged(r.report, "/" + TrackName(2) + " is")) << c.what << ": " << r.report["log"].dump();
        }
    }
}

TEST(Reference, ATrackOfOtherContentAnotherVersionOrCutShortIsRefusedWithALogLineAndNoGhost) {
    skyrun_test::TempDir dir("reference-refused");
    const std::string good_bytes = skyrun_test::read_text(BuiltTrack(2));
    engine::GhostTrack other_content = Read(BuiltTrack(2));
    // The level number stays 2, so only the content key can give this track away.
    other_content.level_key = engine::level_content_key("another level 2");
    engine::GhostTrack other_version = Read(BuiltTrack(2));
    other_version.game_version = "0.9";
    struct Case {
        const char* name;
        std::string file;
        const char* logged;
    };
    const Case cases[] = {
        {"cut short", good_bytes.substr(0, good_bytes.size() / 2), "cut short or damaged"},
        {"other content", engine::encode_ghost_track(other_content), "is a run of other content of level 2; no autopilot"},
        {"another level's run", skyrun_test::read_text(BuiltTrack(3)), "is a run of other content of level 2"},
        {"another version", engine::encode_ghost_track(other_version), "is from game version 0.9, this is"},
    };
    for (const Case& c : cases) {
        const std::string ref = dir.path + "/" + c.name;
        std::filesystem::create_directories(ref);
        skyrun_test::write_text(ref + "/" + TrackName(2), c.file);
        // The autopilot is asked for by name and the data directory holds no best, so a refused
        // track leaves nothing else to show.
        const auto r = skyrun_test::RunAndReadReport(Level2(dir.path + "/data", 5, ref, {"--ghost", "autopilot"}));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.report["ghost"]["source"], "none") << c.name;
        EXPECT_TRUE(Logged(r.report, c.logged)) << c.name << ": " << r.report["log"].dump();
        // The folder holds a track for level 2 alone. The complaint about level 1 shows that the
        // game really read this folder.
        EXPECT_TRUE(Logged(r.report, "reference run: " + ref + "/" + TrackName(1) + " is missing")) << c.name;
    }
}

TEST(Reference, ARecordingIsTheSameBitsWithTheAutopilotsGhostShownOrNot) {
    skyrun_test::TempDir dir("reference-record");
    const std::string data = dir.path + "/data";
    // Both runs use the same data directory, and 30 s are too short to finish level 2, so the
    // first leaves no best behind for the second to start from.
    const auto on = skyrun_test::RunAndReadReport(Level2(data, 30, "", {"--ghost", "autopilot", "--record", dir.path + "/on.run"}));
    const auto off = skyrun_test::RunAndReadReport(Level2(data, 30, "", {"--ghost", "off", "--record", dir.path + "/off.run"}));
    ASSERT_EQ(on.status, 0) << on.err;
    ASSERT_EQ(off.status, 0) << off.err;
    EXPECT_EQ(on.report["ghost"]["source"], "autopilot");
    EXPECT_EQ(off.report["ghost"]["source"], "none");
    const std::string a = skyrun_test::read_text(dir.path + "/on.run");
    // Two files that could not be read would both come back empty and compare equal.
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == skyrun_test::read_text(dir.path + "/off.run")) << "the autopilot's ghost changed the recording";
    // Equal bytes alone would not show that the recording is usable, so the one made with the
    // ghost is also played again.
    const auto replay = skyrun_test::RunAndReadReport({SKYRUN_BINARY, "--headless", "--replay", dir.path + "/on.run",
                                                       "--scenes", SKYRUN_SCENES_DIR, "--report", "-"});
    ASSERT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(replay.report["replay"]["result"], "as recorded");
}

}  // namespace
}  // namespace reference
