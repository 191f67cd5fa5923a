// Recording a run and playing it again: the same log, panels and body poses to the bit, and
// every file that is not a whole recording of this game refused before anything runs.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>

#include "app/options.h"
#include "app/runner.h"
#include "engine/core/recording.h"
#include "engine/input/player_devices.h"
#include "engine/platform/prefs.h"
#include "engine/platform/settings.h"
#include "support/process.h"
#include "support/report.h"

using nlohmann::json;
using skyrun_test::read_text;
using skyrun_test::run_process;
using skyrun_test::temp_dir;
using skyrun_test::write_text;
namespace fs = std::filesystem;

namespace {

// Records headless runs of the game, plays them again and compares the JSON reports of the two;
// other tests build recordings in memory and pass them through the encoder and the parser. In the
// fixture, record_level_4 leaves a recording and recorded.json in the test's directory, replay
// plays a file on a different data directory, and comparable takes out what may differ before the
// reports are compared. The exit status tells the outcomes apart: 0 for a replay that ran as
// recorded, 2 for a file refused before anything runs, 4 for a replay that diverged.
const std::string kGameScenes = SKYRUN_SCENES_DIR;
// The path given to --watch, and the key under which the report's "objects" holds the plane.
const std::string kPlane = "Levels/Level04/Plane";

// A report with what a replay adds taken out, and without the lines the real store logs as
// it opens (a replay never opens it).
json comparable(json report) {
    // A replay shows no ghost: it is only drawn, and the run's choice of one is not recorded;
    // so its splits have no gaps to one either.
    for (const char* key : {"replay", "ghost"}) report.erase(key);
    // The report is a copy, so the caller's stays whole. If it has no "splits", the lookup adds a
    // null that the loop passes over; the same happens to the report on the other side, so they
    // still compare equal.
    for (auto& split : report["splits"]) split.erase("gap");
    json log = json::array();
    for (auto& l : report["log"])
        if (l["text"].get<std::string>().rfind("platform: ", 0) != 0) log.push_back(l);
    // Log lines are dropped by how they begin, on both sides of a comparison, and the rest keep
    // their order.
    report["log"] = log;
    return report;
}

// Gives each test a directory of its own. Recording uses the "data" folder in it and replaying
// uses "other", so a replay cannot match merely because it found the recorder's store.
class Replay : public ::testing::Test {
protected:
    std::string dir = temp_dir("replay");
    // Runs after a failed assertion too, so nothing is left on disk.
    void TearDown() override { fs::remove_all(dir); }

    skyrun_test::ProcessResult skyrun(std::vector<std::string> args) {
        args.insert(args.begin(), {SKYRUN_BINARY, "--headless"});
        return run_process(args);
    }
    // A report that was never written reads as empty text, and parsing that throws, which fails
    // the test.
    json report(const std::string& name) { return json::parse(read_text(dir + "/" + name)); }

    // Level 4 flown by the autopilot, keys from a script taking over part way. Offline: a
    // slow name lookup of the promo feed's host must not decide what a run records.
    void record_level_4(const std::string& file, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--scenes", kGameScenes, "--data-dir", dir + "/data", "--level", "4", "--offline",
                                         "--watch", kPlane, "--record", file, "--report", dir + "/recorded.json"};
        // Options given here follow the common ones. A second --watch adds an object to the report
        // and the plane stays in it.
        args.insert(args.end(), extra.begin(), extra.end());
        auto r = skyrun(args);
        // A failed assertion ends this helper only; the test that called it goes on to its next
        // step.
        ASSERT_EQ(r.status, 0) << r.err;
    }
    // Always watches the plane, so the report has the same object as the one from record_level_4.
    // Tests that replay several times pass different report names to keep the results apart.
    skyrun_test::ProcessResult replay(const std::string& file, const std::string& report_name = "replayed.json",
                                      const std::string& scenes = kGameScenes) {
        return skyrun({"--scenes", scenes, "--data-dir", dir + "/other", "--replay", file, "--watch", kPlane,
                       "--report", dir + "/" + report_name});
    }
};

TEST_F(Replay, KeyStepsReplayToTheSameReportAndPoses) {
    // Three keys go down and up, which makes the six key events counted below, and one step moves
    // an axis. The presses overlap, so the order of events matters as well as their number.
    write_text(dir + "/keys.json", R"({"steps": [
        {"at": 2.0, "down": "Up"}, {"at": 2.5, "down": "Left"}, {"at": 3.0, "up": "Up"},
        {"at": 3.2, "axis": "Horizontal", "value": 0.5}, {"at": 3.5, "up": "Left"},
        {"at": 3.6, "down": "Space"}, {"at": 3.7, "up": "Space"}]})");
    record_level_4(dir + "/run.rec", {"--script", dir + "/keys.json", "--seconds", "6"});

    engine::Recording rec;
    std::string err;
    ASSERT_TRUE(engine::read_recording(dir + "/run.rec", rec, err)) << err;
    // Six seconds at 60 frames a second.
    EXPECT_EQ(rec.frames.size(), 360u);
    EXPECT_EQ(rec.store.at("level"), 4);
    int keys = 0, axes = 0;
    for (auto& f : rec.frames)
        for (auto& e : f.events) {
            // Each comparison gives 0 or 1, so this counts presses and releases together.
            keys += e.kind == engine::InputEventKind::KeyDown || e.kind == engine::InputEventKind::KeyUp;
            axes += e.kind == engine::InputEventKind::Axis;
        }
    EXPECT_EQ(keys, 6);
    EXPECT_EQ(axes, 1);

    auto r = replay(dir + "/run.rec");
    ASSERT_EQ(r.status, 0) << r.err;
    const json replayed = report("replayed.json");
    EXPECT_EQ(replayed["replay"]["result"], "as recorded");
    EXPECT_EQ(replayed["replay"]["frames"], 360);
    // One check every ten frames: 360 / 10 = 36.
    EXPECT_EQ(replayed["replay"]["pose_checks"], 36);
    const json recorded = report("recorded.json");
    // An object without a "found" entry counts as found. Without this check, two reports that both
    // lack the plane would compare equal and prove nothing.
    ASSERT_TRUE(recorded["objects"][kPlane].value("found", true)) << "the plane must be there to compare";
    EXPECT_EQ(comparable(replayed), comparable(recorded));
}

TEST_F(Replay, AutopilotRunReplaysUnderAnyScenesSpelling) {
    record_level_4(dir + "/run.rec", {"--autopilot"});
    const json recorded = report("recorded.json");
    // No time limit is given here, so the run is as long as the autopilot needs, and the replay
    // must cover the whole flight.
    ASSERT_EQ(recorded["autopilot"]["result"], "complete");

    // The same scenes folder spelled three ways: the same build order, the same run.
    const std::string relative = fs::relative(kGameScenes).string();
    // Goes out of the folder and back in: /a/scenes becomes /a/scenes/../scenes.
    const std::string winding = kGameScenes + "/../" + fs::path(kGameScenes).filename().string();
    int n = 0;
    for (const std::string& scenes : {kGameScenes, relative, winding}) {
        const std::string name = "replayed" + std::to_string(n++) + ".json";
        auto r = replay(dir + "/run.rec", name, scenes);
        ASSERT_EQ(r.status, 0) << scenes << ": " << r.err;
        EXPECT_EQ(comparable(report(name)), comparable(recorded)) << scenes;
    }
}

// The views are in the recording: a run whose camera key went round replays exactly, and a
// header naming another view shows that view with the same bodies' poses (the view changes
// nothing in play).
TEST_F(Replay, TheViewsReplayAsRecordedAndChangeNothingInPlay) {
    const std::string cam = "Levels/Level04/Camera";
    // Two full presses of the camera key. Each needs its release, or the second would not be a new
    // press.
    write_text(dir + "/keys.json", R"({"steps": [{"at": 1.0, "down": "V"}, {"at": 1.1, "up": "V"},
        {"at": 2.0, "down": "V"}, {"at": 2.1, "up": "V"}]})");
    record_level_4(dir + "/run.rec", {"--autopilot", "--script", dir + "/keys.json", "--seconds", "8", "--watch", cam});
    // Called directly instead of through replay, because the camera must be watched here too for
    // its position to be compared.
    auto r = skyrun({"--scenes", kGameScenes, "--data-dir", dir + "/other", "--replay", dir + "/run.rec", "--watch",
                     kPlane, "--watch", cam, "--report", dir + "/replayed.json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json recorded = report("recorded.json");
    EXPECT_EQ(report("replayed.json")["replay"]["result"], "as recorded");
    EXPECT_EQ(comparable(report("replayed.json")), comparable(recorded));

    // The same run with its header saying the aeroplane is seen from the cockpit: two
    // presses then leave it in the chase view, not in the cockpit.
    engine::Recording rec;
    std::string err;
    ASSERT_TRUE(engine::read_recording(dir + "/run.rec", rec, err)) << err;
    // The settings travel in the header as JSON text, so they are parsed, changed in one place and
    // put back as text. The frames, their events and their pose checks stay as they were recorded.
    json settings = json::parse(rec.settings);
    EXPECT_EQ(settings["views"]["aeroplane"], "chase");
    settings["views"]["aeroplane"] = "near";
    rec.settings = settings.dump();
    ASSERT_TRUE(engine::write_recording(dir + "/near.rec", rec, err)) << err;
    // Uses another data directory than the first replay, so nothing can carry over between the
    // two.
    r = skyrun({"--scenes", kGameScenes, "--data-dir", dir + "/other2", "--replay", dir + "/near.rec", "--watch",
                kPlane, "--watch", cam, "--report", dir + "/near.json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json near = report("near.json");
    // The pose checks come from the run seen in the other view. That they still match shows that
    // the view has no part in them.
    EXPECT_EQ(near["replay"]["result"], "as recorded");
    EXPECT_EQ(near["objects"][kPlane], recorded["objects"][kPlane]);
    // Straight distance from the camera to the plane, which tells the views apart without naming a
    // position: offsets of 0, 3 and 4 give 5.
    auto at = [&](const json& rep) {
        const auto p = rep["objects"][cam]["position"], q = rep["objects"][kPlane]["position"];
        return std::hypot(p[0].get<double>() - q[0].get<double>(), p[1].get<double>() - q[1].get<double>(),
                          p[2].get<double>() - q[2].get<double>());
    };
    EXPECT_LT(at(recorded), 3.0) << "two presses from the chase: the cockpit";
    EXPECT_GT(at(near), 15.0) << "two presses from near: the chase";
}

// The restart key held in a run: the level plays again from the loading screen, and the
// replay restarts it on the same frame, to the same bits.
TEST_F(Replay, ARunRestartedByTheHeldKeyReplaysAsRecorded) {
    // R is held for 0.5 s and later for 0.2 s, and only the first is long enough to restart. Up is
    // down from 1.0 to 2.5, so the restart happens while another key is held.
    write_text(dir + "/keys.json", R"({"steps": [{"at": 1.0, "down": "Up"}, {"at": 1.5, "down": "R"},
        {"at": 2.0, "up": "R"}, {"at": 2.5, "up": "Up"}, {"at": 3.0, "down": "R"}, {"at": 3.2, "up": "R"}]})");
    record_level_4(dir + "/run.rec", {"--script", dir + "/keys.json", "--seconds", "5"});
    const json recorded = report("recorded.json");
    // The line is logged once for the first start and once for the restart.
    EXPECT_EQ(skyrun_test::CountLogged(recorded, "level 4"), 2) << "one restart: the 0.2 s hold does nothing";
    // The run must be back in play by the end, not still on the loading screen.
    EXPECT_EQ(recorded["scene"], "GamePlay");

    auto r = replay(dir + "/run.rec");
    ASSERT_EQ(r.status, 0) << r.err;
    const json replayed = report("replayed.json");
    EXPECT_EQ(replayed["replay"]["result"], "as recorded");
    EXPECT_EQ(comparable(replayed), comparable(recorded));
}

TEST_F(Replay, SameRunGivesTheSameResultWhateverTheScenesPath) {
    const std::string relative = fs::relative(kGameScenes).string();
    // Adds a "." step and a closing slash to the detour: /a/scenes becomes /a/scenes/./../scenes/.
    const std::string winding = kGameScenes + "/./../" + fs::path(kGameScenes).filename().string() + "/";
    std::vector<json> reports;
    int n = 0;
    for (const std::string& scenes : {kGameScenes, relative, winding}) {
        // Each run gets a new data directory, because a best stored by one run would change what
        // the next starts from.
        const std::string data = dir + "/data" + std::to_string(n++);
        // Offline: when the network answers is not the game's to repeat between two runs.
        auto r = skyrun({"--scenes", scenes, "--data-dir", data, "--autopilot", "--level", "4", "--watch", kPlane,
                         "--offline", "--report", dir + "/r.json"});
        ASSERT_EQ(r.status, 0) << scenes << ": " << r.err;
        // All three runs write r.json, so each report has to be read before the next run replaces
        // it.
        reports.push_back(comparable(report("r.json")));
    }
    // Checked for the first run alone; the comparisons below carry it over to the other two.
    ASSERT_EQ(reports[0]["autopilot"]["result"], "complete");
    EXPECT_EQ(reports[1], reports[0]) << relative;
    EXPECT_EQ(reports[2], reports[0]) << winding;
}

TEST_F(Replay, ReplayLeavesTheDeviceStoreAlone) {
    record_level_4(dir + "/run.rec", {"--seconds", "2"});
    fs::create_directories(dir + "/other");
    // A store of the player's own, with values the recording never had.
    auto seed = skyrun({"--scenes", kGameScenes, "--data-dir", dir + "/other", "--level", "7", "--seconds", "0.1"});
    ASSERT_EQ(seed.status, 0) << seed.err;
    std::map<std::string, std::string> before;
    // Keeps the bytes of each file under its path. Comparing the whole maps later catches a file
    // added or removed as well as one changed.
    for (auto& f : fs::directory_iterator(dir + "/other")) before[f.path().string()] = read_text(f.path().string());
    // Two empty maps would be equal whatever the replay did.
    ASSERT_FALSE(before.empty());

    auto r = replay(dir + "/run.rec");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(report("replayed.json")["prefs"]["level"], 4) << "the replay plays on the store it was recorded with";
    std::map<std::string, std::string> after;
    for (auto& f : fs::directory_iterator(dir + "/other")) after[f.path().string()] = read_text(f.path().string());
    EXPECT_EQ(after, before);
}

TEST_F(Replay, OtherGameVersionOrBuildOrderIsRefusedNamingBoth) {
    record_level_4(dir + "/run.rec", {"--seconds", "1"});
    engine::Recording rec;
    std::string err;
    ASSERT_TRUE(engine::read_recording(dir + "/run.rec", rec, err)) << err;
    // Only the version changes and the file is written out again as a whole recording, so the
    // refusal can only be about the version.
    rec.game_version = "0.9-old";
    ASSERT_TRUE(engine::write_recording(dir + "/old.rec", rec, err)) << err;

    auto old = replay(dir + "/old.rec");
    EXPECT_EQ(old.status, 2);
    EXPECT_NE(old.err.find("0.9-old"), std::string::npos) << old.err;
    EXPECT_NE(old.err.find(std::string("version ") + skyrun::kGameVersion), std::string::npos) << old.err;
    // A file that does not exist reads as empty text, so this says that no report was written.
    EXPECT_TRUE(read_text(dir + "/replayed.json").empty()) << "nothing ran";

    // The runner's small fixture scenes are another build order.
    auto other = replay(dir + "/run.rec", "other.json", std::string(SKYRUN_FIXTURES_DIR) + "/runner");
    EXPECT_EQ(other.status, 2);
    // The message must give the recording's own build order and that of the scenes here, so a
    // player can see which of the two differs.
    EXPECT_NE(other.err.find("build order " + rec.build_order_hash), std::string::npos) << other.err;
    EXPECT_NE(other.err.find("the scenes here are build order "), std::string::npos) << other.err;
    EXPECT_TRUE(read_text(dir + "/other.json").empty());
}

TEST_F(Replay, DamagedFilesAreRefusedWithTheirByteOffset) {
    record_level_4(dir + "/run.rec", {"--seconds", "1"});
    const std::string good = read_text(dir + "/run.rec");
    // The cuts and the flipped byte below need a file longer than the offsets they use.
    ASSERT_GT(good.size(), 40u);
    std::string flipped = good;
    // Changes one bit in the middle. The length stays the same, so a check of the size alone would
    // not notice.
    flipped[good.size() / 2] ^= 0x20;
    struct Case {
        const char* name;
        std::string bytes;
        const char* fault;
    };
    // Covers a file too short at its end or in its header, one of the right length with a changed
    // byte, two that do not begin as a recording, and one with a byte too many.
    const Case cases[] = {
        {"truncated", good.substr(0, good.size() - 7), "truncated"},
        {"cut in the header", good.substr(0, 14), "truncated"},
        {"corrupted", flipped, "corrupted"},
        {"foreign", R"({"steps": []})", "not a skyrun recording at byte 0"},
        {"empty", "", "not a skyrun recording at byte 0"},
        {"trailing bytes", good + "x", "bytes after the end"},
    };
    for (const auto& c : cases) {
        const std::string file = dir + "/bad.rec";
        write_text(file, c.bytes);
        // Makes sure that a report found after the replay was written by this case and not by an
        // earlier one.
        fs::remove(dir + "/replayed.json");
        auto r = replay(file);
        EXPECT_EQ(r.status, 2) << c.name;
        EXPECT_NE(r.err.find(file + ": "), std::string::npos) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.fault), std::string::npos) << c.name << ": " << r.err;
        // Whatever the fault, the message must say where in the file it is.
        EXPECT_NE(r.err.find(" at byte "), std::string::npos) << c.name << ": " << r.err;
        EXPECT_TRUE(read_text(dir + "/replayed.json").empty()) << c.name << ": nothing ran";
    }
}

TEST_F(Replay, TamperedInputStopsAtTheFirstFrameThatDiffers) {
    // Twelve seconds are 720 frames, which leaves plenty of checks after the changed one.
    record_level_4(dir + "/run.rec", {"--autopilot", "--seconds", "12"});
    engine::Recording rec;
    std::string err;
    ASSERT_TRUE(engine::read_recording(dir + "/run.rec", rec, err)) << err;
    // A key the player never pressed, at frame 301: the autopilot hands over there.
    rec.frames[300].events.push_back({engine::InputEventKind::KeyDown, "Down", {}, {}, {}});
    // The pose checks are still those of the untouched run. The file is therefore accepted and the
    // replay starts; only the aeroplane's different path can give it away.
    ASSERT_TRUE(engine::write_recording(dir + "/tampered.rec", rec, err)) << err;

    auto r = replay(dir + "/tampered.rec");
    // Not 2, which would mean that the file had been refused before it ran.
    EXPECT_EQ(r.status, 4) << r.err;
    const json rep = report("replayed.json");
    EXPECT_EQ(rep["replay"]["result"], "diverged");
    const int at = rep["replay"]["diverged_at_frame"].get<int>();
    EXPECT_GE(at, 301);
    // Checks fall on every tenth frame, so the first after the change is at 310 and the limit is
    // 301 + 30 = 331. The margin is for a key whose effect takes a few frames to show in the
    // poses.
    EXPECT_LE(at, 301 + 3 * engine::kPoseCheckFrames) << "caught within a few checks";
    // The replay ends at the frame it reports and does not play the rest of the recording.
    EXPECT_EQ(rep["frames"], at) << "stopped there";
    EXPECT_NE(r.err.find("diverged from the recording at frame " + std::to_string(at)), std::string::npos) << r.err;
}

TEST(RecordingFile, EveryEventKindRoundTripsAndEveryCutIsRefused) {
    using K = engine::InputEventKind;
    engine::Recording rec;
    rec.game_version = "v";
    rec.build_order_hash = "h";
    rec.start_scene = "GamePlay";
    rec.autopilot = true;
    // The negative number makes sure that the sign of a stored value is kept.
    rec.store = {{"level", 4}, {"coins", -3}};
    rec.settings = "{}";
    rec.stopped_by = "seconds";
    rec.frames.resize(1300, engine::RecordedFrame{1.0 / 60, {}, {}});  // more than one chunk
    // One frame of a different length among equal ones, so a reader that assumed a fixed step
    // would be caught.
    rec.frames[5].dt = 0.021;
    // Index 5 is not one where a check is due; a check found there must still be kept.
    rec.frames[5].poses = 0xDEADBEEF;
    // With a check every ten frames this sets indices 9, 19 and so on up to 1299. As 1300 is a
    // multiple of ten, the last frame gets one as well.
    for (size_t i = engine::kPoseCheckFrames - 1; i < rec.frames.size(); i += engine::kPoseCheckFrames)
        rec.frames[i].poses = static_cast<std::uint32_t>(i);  // every run is checked this often, and at its end
    // The events mix empty and filled texts, a negative whole number and lists of none, one and
    // six floats, because each field has to come back both when used and when left out.
    rec.frames[7].events = {{K::KeyDown, "Left Ctrl", {}, {}, {}}, {K::Call, "LevelSelection", "btnSelectLevel", -2, {}},
                            {K::Place, "Box", {}, {}, {1.5f, -0.0f, 3, 0, 90, 0}}, {K::Scroll, "Canvas/T", {}, {}, {0.25f}},
                            {K::ReleaseAllKeys, {}, {}, {}, {}}, {K::HandOver, "a key", {}, {}, {}}};
    // Puts an event in the very last frame, far from the others, so that the end of the frame data
    // is tested too.
    rec.frames[1299].events = {{K::Axis, "Vertical", {}, {}, {-1}}};
    const std::string bytes = engine::encode_recording(rec);

    engine::Recording back;
    std::string err;
    // The "r" is the name that error messages give the file.
    ASSERT_TRUE(engine::parse_recording(bytes, "r", back, err)) << err;
    EXPECT_EQ(back.store, rec.store);
    EXPECT_EQ(back.start_scene, rec.start_scene);
    EXPECT_TRUE(back.autopilot);
    EXPECT_EQ(back.stopped_by, "seconds");
    ASSERT_EQ(back.frames.size(), rec.frames.size());
    for (size_t i = 0; i < rec.frames.size(); ++i) {
        // Compares the bits, since the same run depends on exactly the same frame lengths and not
        // on nearly equal ones.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(back.frames[i].dt), std::bit_cast<std::uint64_t>(rec.frames[i].dt)) << i;
        EXPECT_EQ(back.frames[i].events, rec.frames[i].events) << i;
        EXPECT_EQ(back.frames[i].poses, rec.frames[i].poses) << i;
    }
    // -0.0 and 0.0 are equal under ==, so the comparison of events above would not notice a lost
    // sign.
    EXPECT_TRUE(std::signbit(back.frames[7].events[2].numbers[1])) << "values kept to the bit";
    // The limit is 1300 + 300 + 5 * 130 = 2250 bytes, where the 300 leave room for the header and
    // the events.
    EXPECT_LT(bytes.size(), 1300u + 300u + 5u * (1300u / engine::kPoseCheckFrames))
        << "a frame without input takes about a byte (a checked one five)";

    // Tries each length from nothing to one byte short of the whole, so a cut between two parts of
    // the file is refused just like one inside a part.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        engine::Recording part;
        ASSERT_FALSE(engine::parse_recording(bytes.substr(0, cut), "r", part, err)) << cut;
        EXPECT_NE(err.find(" at byte "), std::string::npos) << cut << ": " << err;
    }
}

TEST(RecordingFile, TheCourseAndTheCoursesPageRowsRoundTrip) {
    struct Case {
        const char* hash;
        const char* file;
        const char* shelf;
    };
    // The page's rows hold tabs and line ends, which must come through the header unchanged. The
    // course and the rows are filled in separately, because either can be there without the other.
    const Case cases[] = {{"", "", ""},
                          {"3ed5073a3ca3c7c7", "/c/hop.skyrun-course", ""},
                          {"3ed5073a3ca3c7c7", "/c/hop.skyrun-course",
                           "0\t3ed5073a3ca3c7c7\t/c/hop.skyrun-course\n0\t!\t/c/bad.skyrun-course\n"},
                          // The page was opened, no course chosen.
                          {"", "", "0\t3ed5073a3ca3c7c7\t/c/hop.skyrun-course\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shelf);
        engine::Recording rec;
        rec.game_version = "v";
        rec.start_scene = "MainMenu";
        rec.course_hash = c.hash;
        rec.course_file = c.file;
        rec.course_shelf = c.shelf;
        // Ten frames with a check on the last are the shortest run that has a regular check, and
        // that same frame serves as the checked end.
        rec.frames.resize(engine::kPoseCheckFrames, engine::RecordedFrame{1.0 / 60, {}, {}});
        rec.frames.back().poses = 1;
        engine::Recording back;
        std::string err;
        ASSERT_TRUE(engine::parse_recording(engine::encode_recording(rec), "r", back, err)) << err;
        EXPECT_EQ(back.course_hash, c.hash);
        EXPECT_EQ(back.course_file, c.file);
        EXPECT_EQ(back.course_shelf, c.shelf);
    }
}

TEST(ReplayOptions, AReplayTakesNoOtherStart) {
    for (const char* flag : {"--level", "--scene", "--script", "--seconds", "--until-log", "--record"}) {
        skyrun::Options o;
        std::string err;
        // The "4" is there as the flag's value, so that the refusal is about the flag and not
        // about a missing value.
        const char* argv[] = {"skyrun", "--replay", "r.rec", flag, "4"};
        EXPECT_FALSE(skyrun::parse_options(5, const_cast<char**>(argv), o, err)) << flag;
        // The text is new for each flag, so a message from an earlier one cannot satisfy this.
        EXPECT_NE(err.find(std::string("takes no ") + flag), std::string::npos) << err;
    }
    skyrun::Options o;
    std::string err;
    const char* argv[] = {"skyrun", "--headless", "--replay", "r.rec", "--watch", "Box", "--report", "-"};
    // Options that only watch or report are still allowed, because they do not decide how the run
    // starts.
    ASSERT_TRUE(skyrun::parse_options(8, const_cast<char**>(argv), o, err)) << err;
    EXPECT_EQ(o.replay, "r.rec");
}

// A recording whose input holds a number no device gives, or whose pose checks were taken
// out, cannot show that a replay went astray: refused, naming the fault and where it is.
TEST(RecordingFile, NonFiniteInputAndMissingPoseChecksAreRefused) {
    using K = engine::InputEventKind;
    // Makes a valid recording of 25 frames with checks at indices 9, 19 and 24. The length is not
    // a multiple of ten on purpose: the last frame then has a check of its own, which a case below
    // can take out without touching the regular ones.
    auto checked = [] {
        engine::Recording rec;
        rec.game_version = "v";
        rec.stopped_by = "seconds";
        rec.frames.resize(25, engine::RecordedFrame{1.0 / 60, {}, {}});
        for (size_t i = engine::kPoseCheckFrames - 1; i < rec.frames.size(); i += engine::kPoseCheckFrames)
            rec.frames[i].poses = 7;
        rec.frames.back().poses = 7;
        return rec;
    };
    engine::Recording back;
    std::string err;
    // The unchanged recording must pass, so that each refusal below is due to the one change made.
    // It also fills "back" with 25 frames, which matters for the last check in the loop.
    ASSERT_TRUE(engine::parse_recording(engine::encode_recording(checked()), "r", back, err)) << err;

    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::function<void(engine::Recording&)> change;
        const char* fault;
    };
    // The messages count frames from 1 and the code from 0, so taking out the check at index 19 is
    // reported as frame 20. With all checks gone, the first one due is named, frame 10.
    const Case cases[] = {
        {"NaN axis", [&](engine::Recording& r) { r.frames[3].events = {{K::Axis, "Vertical", {}, {}, {nan}}}; },
         "an input value that is not a finite number"},
        {"infinite pointer", [&](engine::Recording& r) { r.frames[3].events = {{K::PointerDown, {}, {}, 0, {inf, 2}}}; },
         "an input value that is not a finite number"},
        {"-infinite place", [&](engine::Recording& r) { r.frames[4].events = {{K::Place, "Box", {}, {}, {0, -inf, 0}}}; },
         "an input value that is not a finite number"},
        {"NaN pads", [&](engine::Recording& r) { r.frames[24].events = {{K::Pads, {}, {}, {}, {0, 1, nan}}}; },
         "an input value that is not a finite number"},
        {"every check taken out", [](engine::Recording& r) { for (auto& f : r.frames) f.poses.reset(); },
         "frame 10 has no pose check"},
        {"a middle check taken out", [](engine::Recording& r) { r.frames[19].poses.reset(); },
         "frame 20 has no pose check"},
        {"the last check taken out", [](engine::Recording& r) { r.frames.back().poses.reset(); },
         "the last frame has no pose check"},
    };
    for (const Case& c : cases) {
        // Each case starts from a new valid recording, so changes do not add up.
        engine::Recording rec = checked();
        c.change(rec);
        EXPECT_FALSE(engine::parse_recording(engine::encode_recording(rec), "r.rec", back, err)) << c.name;
        EXPECT_NE(err.find(std::string("r.rec: ") + c.fault + " at byte "), std::string::npos) << c.name << ": " << err;
        // The recording read before the loop had frames, so an empty list shows that a refused
        // file leaves none of an earlier one behind.
        EXPECT_TRUE(back.frames.empty()) << c.name;
    }
}

TEST(RecordingFile, HeaderTextIsReadAsUtf8) {
    engine::Recording rec;
    rec.game_version = "v";
    // The byte FF occurs nowhere in UTF-8, so it cannot be part of a character.
    rec.start_scene = "Game\xFFPlay";
    // C3 opens a character of two bytes, but 28 is a plain "(" and cannot close it. Only the C3 is
    // replaced and the bracket stays.
    rec.store = {{"Bad \xC3\x28", 3}, {"level", 4}};
    // 80 can only continue a character, and here none has been opened.
    rec.stopped_by = "best of level 4 \x80";
    engine::Recording back;
    std::string err;
    // Bad bytes in the header do not make the file refused. With no frames in it, no pose check is
    // due either.
    ASSERT_TRUE(engine::parse_recording(engine::encode_recording(rec), "r", back, err)) << err;
    // EF BF BD is U+FFFD, the replacement character, written once for each bad byte.
    const std::map<std::string, int> store = {{"Bad \xEF\xBF\xBD(", 3}, {"level", 4}};
    EXPECT_EQ(back.store, store);
    EXPECT_EQ(back.start_scene, "Game\xEF\xBF\xBDPlay");
    EXPECT_EQ(back.stopped_by, "best of level 4 \xEF\xBF\xBD");
}

}  // namespace

namespace {

// The prompts' device is part of where a run started: a replay names what the recorded
// run named (the pad's trigger here), as recorded, whatever this machine's settings say.
TEST_F(Replay, ThePromptsDeviceComesFromTheRecording) {
    // Return goes down and up early, well before the report is written at 2 s, so the text
    // compared below is the one shown after that press.
    write_text(dir + "/close.json", R"({"steps": [{"at": 0.5, "down": "Return"}, {"at": 0.6, "up": "Return"}]})");
    auto r = skyrun({"--scenes", kGameScenes, "--data-dir", dir + "/data", "--level", "1", "--script",
                     dir + "/close.json", "--seconds", "2", "--record", dir + "/run.rec", "--report",
                     dir + "/recorded.json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string tip = "Levels/Level01/Controls/Tutorial/Message1/Text";
    EXPECT_EQ(report("recorded.json")["texts"][tip], "Hold Space to push the THROTTLE up and start rolling down the runway.");

    engine::Recording rec;
    std::string err;
    ASSERT_TRUE(engine::read_recording(dir + "/run.rec", rec, err)) << err;
    engine::Settings s;
    ASSERT_TRUE(engine::parse_settings(rec.settings, s, err)) << err;
    // Makes sure the recording does not already ask for the pad, or the change below would show
    // nothing.
    EXPECT_EQ(s.prompts, engine::PromptChoice::Auto);
    // Only this choice differs between the two files; the input and the pose checks are the same.
    s.prompts = engine::PromptChoice::Gamepad;
    rec.settings = engine::settings_to_json_text(s);
    ASSERT_TRUE(engine::write_recording(dir + "/pad.rec", rec, err)) << err;

    ASSERT_EQ(replay(dir + "/run.rec").status, 0);
    // The whole set of texts is compared, so a changed prompt elsewhere in the scene is caught
    // too.
    EXPECT_EQ(report("replayed.json")["texts"], report("recorded.json")["texts"]);
    EXPECT_EQ(report("replayed.json")["replay"]["result"], "as recorded");
    ASSERT_EQ(replay(dir + "/pad.rec", "pad.json").status, 0);
    // The sentence is the same but for the control it names, RT in place of Space.
    EXPECT_EQ(report("pad.json")["texts"][tip], "Hold RT to push the THROTTLE up and start rolling down the runway.");
    // A text on the screen is no part of the pose checks, so the other prompt does not count as a
    // divergence.
    EXPECT_EQ(report("pad.json")["replay"]["result"], "as recorded");
}

}  // namespace

namespace {

// A window run starts from the player's settings: its devices name what the player chose,
// and its recording keeps that choice beside the bindings for the replay.
TEST_F(Replay, AWindowRunsRecordingKeepsThePlayersPromptChoice) {
    const std::string data = dir + "/data";
    // The array borrows the characters of kGameScenes and data, so both must stay unchanged while
    // the options are parsed.
    const char* argv[] = {"skyrun", "--headless", "--scenes", kGameScenes.c_str(), "--data-dir", data.c_str(),
                          "--seconds", "1"};
    skyrun::Options o;
    std::string err;
    ASSERT_TRUE(skyrun::parse_options(8, const_cast<char**>(argv), o, err)) << err;
    skyrun::RunSession s;
    // Comes before prepare_session, which takes the same session and goes on to fill in its
    // recording.
    ASSERT_EQ(skyrun::open_run_store(o, s), 0);
    {
        // The inner block ends the engine's life before the preference store is replaced below.
        engine::Engine e;
        engine::Settings player;
        player.prompts = engine::PromptChoice::Gamepad;
        // Handing over settings of the player's own is what makes this start like a window run,
        // though no window is opened.
        ASSERT_EQ(skyrun::prepare_session(e, o, SKYRUN_BINARY, &player, {}, s), 0);
        // The devices are shared by the whole process, so the choice can be seen here without
        // asking the engine.
        EXPECT_TRUE(engine::player_devices().prompts_for_pad());
        engine::Settings recorded;
        // Reads the settings back from the text that the recording will carry, the same text a
        // replay starts from.
        ASSERT_TRUE(engine::parse_settings(s.rec.settings, recorded, err)) << err;
        EXPECT_EQ(recorded.prompts, engine::PromptChoice::Gamepad);
    }
    // The preference store is shared by the whole process too. Putting one in memory in its place
    // keeps this test's store from being used by later tests, after its directory has been
    // removed.
    engine::set_prefs(std::make_unique<engine::MemoryPrefStore>());
}

}  // namespace
