// A run played in a real window (keys from xdotool, under Xvfb) and recorded there plays again
// headless to the same log, panels and poses; a headless recording plays so in a window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "picture.h"
#include "support/process.h"

namespace replay_window {
namespace {

using nlohmann::json;

using skyrun_test::TempDir;

// Without what only one side has: the real store opening and the window's sound device in
// the log, the headless platform's record of URLs and quitting.
json comparable(json report) {
    // A replay shows no ghost: it is only drawn, and the run's choice of one is not recorded;
    // so its splits have no gaps to one either.
    for (const char* key : {"replay", "opened_urls", "quit", "ghost"}) report.erase(key);
    for (auto& split : report["splits"]) split.erase("gap");
    json log = json::array();
    for (auto& l : report["log"]) {
        const std::string t = l["text"];
        if (t.rfind("platform: ", 0) != 0 && t.rfind("audio: ", 0) != 0) log.push_back(l);
    }
    report["log"] = log;
    return report;
}

// A shell command under Xvfb (the game started in it, xdotool beside it), with the test's own
// config and data folders.
skyrun_test::ProcessResult shell_in_xvfb(const TempDir& dir, const std::string& command) {
    return skyrun_test::run_process({"/usr/bin/env", "XDG_CONFIG_HOME=" + dir.path + "/config",
                                     "XDG_DATA_HOME=" + dir.path + "/xdg", "SDL_AUDIODRIVER=dummy",
                                     "/usr/bin/xvfb-run", "-a", "-s", "-screen 0 1280x720x24", "/bin/sh", "-c",
                                     command});
}

TEST(ReplayWindow, AWindowRunWithRealKeysReplaysHeadlessExactly) {
    if (!std::filesystem::exists("/usr/bin/xvfb-run") || !std::filesystem::exists("/usr/bin/xdotool"))
        GTEST_SKIP() << "xvfb-run and xdotool are needed (Debian: xvfb xauth xdotool)";
    TempDir dir("replay-window");
    const std::string plane = "Levels/Level04/Plane";
    // The autopilot flies until a real key takes over; the player then holds Up a while.
    const std::string game = std::string(SKYRUN_BINARY) + " --autopilot --level 4 --seconds 4 --data-dir " + dir.path +
                             "/data --record " + dir.path + "/w.rec --watch " + plane + " --report " + dir.path +
                             "/window.json";
    const std::string script = game +
                               " & game=$!; xdotool search --sync --name '^Skyrun$' windowfocus --sync sleep 1 "
                               "keydown Up sleep 0.5 keyup Up; wait $game";
    const auto w = shell_in_xvfb(dir, script);
    if (w.err.find("window mode is not built") != std::string::npos) GTEST_SKIP() << "this skyrun has no window mode";
    ASSERT_EQ(w.status, 0) << w.err;
    const json window = json::parse(skyrun_test::read_text(dir.path + "/window.json"), nullptr, false);
    ASSERT_FALSE(window.is_discarded()) << "no report";
    ASSERT_EQ(window["autopilot"]["state"], "handed over") << "the key reached the game";

    const auto r = skyrun_test::run_process({SKYRUN_BINARY, "--headless", "--replay", dir.path + "/w.rec", "--watch",
                                             plane, "--data-dir", dir.path + "/other", "--report",
                                             dir.path + "/replayed.json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json replayed = json::parse(skyrun_test::read_text(dir.path + "/replayed.json"));
    EXPECT_EQ(replayed["replay"]["result"], "as recorded");
    EXPECT_EQ(comparable(replayed), comparable(window));
    EXPECT_FALSE(std::filesystem::exists(dir.path + "/other")) << "a replay opens no store of its own";
}

// The mouse alone: the briefing's Start clicked, the throttle dragged up, the on-screen stick
// held aside a while. Replayed headless it flies the same; replayed in a window while keys are
// pressed and the mouse clicks on it, the window's own input changes nothing.
TEST(ReplayWindow, MouseDragsOnTheControlsReplayExactlyAndAReplayIgnoresTheWindowsInput) {
    if (!std::filesystem::exists("/usr/bin/xvfb-run") || !std::filesystem::exists("/usr/bin/xdotool"))
        GTEST_SKIP() << "xvfb-run and xdotool are needed (Debian: xvfb xauth xdotool)";
    TempDir dir("replay-window-mouse");
    const std::string plane = "Levels/Level01/Plane";
    const std::string game = std::string(SKYRUN_BINARY) + " --level 1 --seconds 8 --data-dir " + dir.path +
                             "/data --record " + dir.path + "/m.rec --watch " + plane +
                             " --report " + dir.path + "/window.json";
    // Start (centre, 510 down), the throttle's handle (90, 490) up its bar, the stick (1060,
    // 500) pushed up and right for half a second.
    const std::string mouse =
        "xdotool search --sync --name '^Skyrun$' windowfocus --sync sleep 1.5 "
        "mousemove --sync 640 510 click 1 sleep 0.5 "
        "mousemove --sync 90 490 mousedown 1 mousemove --sync 90 420 sleep 0.2 mousemove --sync 90 330 sleep 0.2 "
        "mouseup 1 sleep 0.5 "
        "mousemove --sync 1060 500 mousedown 1 mousemove --sync 1110 440 sleep 0.5 mouseup 1";
    const auto w = shell_in_xvfb(dir, game + " & game=$!; " + mouse + "; wait $game");
    if (w.err.find("window mode is not built") != std::string::npos) GTEST_SKIP() << "this skyrun has no window mode";
    ASSERT_EQ(w.status, 0) << w.err;
    const json window = json::parse(skyrun_test::read_text(dir.path + "/window.json"), nullptr, false);
    ASSERT_FALSE(window.is_discarded()) << "no report";
    ASSERT_GT(window["objects"][plane]["speed"].get<double>(), 1.0) << "the dragged throttle moved the plane";

    const auto r = skyrun_test::run_process({SKYRUN_BINARY, "--headless", "--replay", dir.path + "/m.rec", "--watch",
                                             plane, "--data-dir", dir.path + "/other",
                                             "--report", dir.path + "/replayed.json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json replayed = json::parse(skyrun_test::read_text(dir.path + "/replayed.json"));
    EXPECT_EQ(replayed["replay"]["result"], "as recorded");
    EXPECT_EQ(comparable(replayed), comparable(window));

    // In a window, with a player pressing keys and clicking all over it meanwhile.
    const std::string replay = std::string(SKYRUN_BINARY) + " --replay " + dir.path + "/m.rec --watch " + plane +
                               " --report " + dir.path + "/rewatched.json";
    const std::string meddle =
        "xdotool search --sync --name '^Skyrun$' windowfocus --sync sleep 1 "
        "mousemove --sync 640 510 click 1 keydown space sleep 1 keyup space "
        "mousemove --sync 90 490 mousedown 1 mousemove --sync 90 600 sleep 0.3 mouseup 1 key Escape key Return";
    const auto again = shell_in_xvfb(dir, replay + " & game=$!; " + meddle + "; wait $game");
    ASSERT_EQ(again.status, 0) << again.err;
    const json rewatched = json::parse(skyrun_test::read_text(dir.path + "/rewatched.json"));
    EXPECT_EQ(rewatched["replay"]["result"], "as recorded");
    EXPECT_EQ(comparable(rewatched), comparable(window));
}

// The game under Xvfb, with its own config and data folders.
skyrun_test::ProcessResult in_window(const TempDir& dir, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"/usr/bin/env", "XDG_CONFIG_HOME=" + dir.path + "/config",
                                     "XDG_DATA_HOME=" + dir.path + "/xdg", "SDL_AUDIODRIVER=dummy",
                                     "/usr/bin/xvfb-run", "-a", "-s", "-screen 0 1280x720x24", SKYRUN_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return skyrun_test::run_process(argv);
}

TEST(ReplayWindow, AHeadlessRecordingReplaysInAWindowExactly) {
    if (!std::filesystem::exists("/usr/bin/xvfb-run")) GTEST_SKIP() << "xvfb-run is needed (Debian: xvfb xauth)";
    TempDir dir("replay-in-window");
    const std::string plane = "Levels/Level04/Plane";
    skyrun_test::write_text(dir.path + "/keys.json",
                            R"({"steps": [{"at": 3.0, "down": "Up"}, {"at": 3.5, "up": "Up"}]})");
    const auto h = skyrun_test::run_process({SKYRUN_BINARY, "--headless", "--autopilot", "--level", "4", "--seconds", "6",
                                             "--script", dir.path + "/keys.json", "--data-dir", dir.path + "/data",
                                             "--record", dir.path + "/h.rec", "--watch", plane, "--report",
                                             dir.path + "/headless.json"});
    ASSERT_EQ(h.status, 0) << h.err;
    const json headless = json::parse(skyrun_test::read_text(dir.path + "/headless.json"));
    ASSERT_GT(headless["objects"][plane]["speed"].get<double>(), 1.0) << "the plane must be flying to compare";

    const auto w = in_window(dir, {"--replay", dir.path + "/h.rec", "--watch", plane, "--report", dir.path + "/window.json"});
    if (w.err.find("window mode is not built") != std::string::npos) GTEST_SKIP() << "this skyrun has no window mode";
    ASSERT_EQ(w.status, 0) << w.err;
    const json window = json::parse(skyrun_test::read_text(dir.path + "/window.json"));
    EXPECT_EQ(window["replay"]["result"], "as recorded");
    EXPECT_EQ(comparable(window), comparable(headless));
}

// A window keeps its picture while nothing it shows changes; that changes what reaches the
// screen only: a replay with every frame drawn reports the same and ends on the same picture.
TEST(ReplayWindow, AReplayIsTheSameWhetherEveryFrameIsDrawnOrOnlyTheChangedOnes) {
    if (!std::filesystem::exists("/usr/bin/xvfb-run")) GTEST_SKIP() << "xvfb-run is needed (Debian: xvfb xauth)";
    TempDir dir("replay-changed-frames");
    const std::string plane = "Levels/Level01/Plane";
    // The briefing closed, the throttle up a while, then the pause panel (a still screen).
    skyrun_test::write_text(dir.path + "/keys.json", R"({"steps": [
        {"at": 0.5, "down": "Return"}, {"at": 0.6, "up": "Return"}, {"at": 0.8, "down": "Space"},
        {"at": 2.5, "up": "Space"}, {"at": 3.0, "down": "Escape"}, {"at": 3.1, "up": "Escape"}]})");
    const auto h = skyrun_test::run_process({SKYRUN_BINARY, "--headless", "--level", "1", "--seconds", "4.5", "--script",
                                             dir.path + "/keys.json", "--data-dir", dir.path + "/data", "--record",
                                             dir.path + "/h.rec", "--watch", plane});
    ASSERT_EQ(h.status, 0) << h.err;
    json reports[2];
    for (int every = 0; every < 2; ++every) {
        const std::string tag = every ? "every" : "changed";
        std::vector<std::string> argv = {"/usr/bin/env", "XDG_CONFIG_HOME=" + dir.path + "/config",
                                         "XDG_DATA_HOME=" + dir.path + "/xdg", "SDL_AUDIODRIVER=dummy"};
        if (every) argv.push_back("SKYRUN_DRAW_EVERY_FRAME=1");
        argv.insert(argv.end(), {"/usr/bin/xvfb-run", "-a", "-s", "-screen 0 1280x720x24", SKYRUN_BINARY, "--replay",
                                 dir.path + "/h.rec", "--watch", plane, "--report", dir.path + "/" + tag + ".json",
                                 "--screenshot", dir.path + "/" + tag + ".png"});
        const auto w = skyrun_test::run_process(argv);
        if (w.err.find("window mode is not built") != std::string::npos) GTEST_SKIP() << "this skyrun has no window mode";
        ASSERT_EQ(w.status, 0) << w.err;
        reports[every] = json::parse(skyrun_test::read_text(dir.path + "/" + tag + ".json"));
        EXPECT_EQ(reports[every]["replay"]["result"], "as recorded");
    }
    EXPECT_EQ(reports[0], reports[1]);
    // The same picture; the kept layer's blending rounds a colour by a step or two at most.
    skyrun_render_test::Picture changed(dir.path + "/changed.png"), every(dir.path + "/every.png");
    ASSERT_TRUE(changed.ok() && every.ok());
    ASSERT_EQ(changed.width(), every.width());
    ASSERT_EQ(changed.height(), every.height());
    int off = 0, worst = 0;
    for (int y = 0; y < changed.height(); ++y)
        for (int x = 0; x < changed.width(); ++x) {
            const auto a = changed.at(x, y), b = every.at(x, y);
            const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            worst = std::max(worst, d);
            off += d > 0;
        }
    EXPECT_LE(worst, 3) << off << " pixels differ";
}

// The pitch the aeroplane holds, in degrees, nose down positive.
double pitch_of(const json& report, const std::string& plane) {
    const double p = report["objects"][plane]["rotation"][0].get<double>();
    return p > 180 ? p - 360 : p;
}

// Flown in a window with the player's file inverting the aeroplane's pitch (and levelling
// its wings), with a key added to Pitch up from the pause panel's Settings on the way, the
// recording carries it all: replayed headless, and in a window whose file now says
// otherwise, it flies as recorded and the player's file is left alone; the same keys without
// the file's settings pitch the other way.
TEST(ReplayWindow, InvertPitchAndSelfLevellingTravelInTheRecording) {
    if (!std::filesystem::exists("/usr/bin/xvfb-run")) GTEST_SKIP() << "xvfb-run is needed (Debian: xvfb xauth)";
    TempDir dir("replay-invert");
    const std::string plane = "Levels/Level04/Plane";
    const std::string settings = dir.path + "/config/skyrun/settings.json";
    std::filesystem::create_directories(dir.path + "/config/skyrun");
    skyrun_test::write_text(settings, R"({"vehicles": {"aeroplane": {"invert_pitch": true, "self_level": true}}})");
    // The briefing closed, the throttle up, a touch of bank, the stick forward; then paused,
    // K made Pitch up's second key, and K held. The steps through the panels are half a
    // second apart, so that a slow window frame cannot run two of them before a panel shows.
    skyrun_test::write_text(dir.path + "/keys.json", R"({"steps": [
        {"at": 0.5, "down": "Return"}, {"at": 0.6, "up": "Return"}, {"at": 0.8, "down": "Space"},
        {"at": 3.0, "up": "Space"}, {"at": 3.2, "down": "A"}, {"at": 3.6, "up": "A"},
        {"at": 4.0, "down": "W"}, {"at": 5.0, "up": "W"},
        {"at": 5.2, "down": "Escape"}, {"at": 5.3, "up": "Escape"},
        {"at": 5.8, "click": "Canvas/pnPause/Card/btnSettings"},
        {"at": 6.3, "click": "SettingsCanvas/pnSettings/Card/Actions/Action2/Key2"},
        {"at": 6.8, "down": "K"}, {"at": 6.9, "up": "K"},
        {"at": 7.4, "down": "Escape"}, {"at": 7.5, "up": "Escape"},
        {"at": 8.0, "down": "Escape"}, {"at": 8.1, "up": "Escape"},
        {"at": 8.4, "down": "K"}, {"at": 9.4, "up": "K"}]})");
    const std::vector<std::string> run = {"--level", "4", "--seconds", "9.7", "--script", dir.path + "/keys.json",
                                          "--watch", plane};
    auto args = run;
    args.insert(args.end(), {"--data-dir", dir.path + "/data", "--record", dir.path + "/w.rec", "--report",
                             dir.path + "/window.json"});
    const auto w = in_window(dir, args);
    if (w.err.find("window mode is not built") != std::string::npos) GTEST_SKIP() << "this skyrun has no window mode";
    ASSERT_EQ(w.status, 0) << w.err;
    const json window = json::parse(skyrun_test::read_text(dir.path + "/window.json"));
    ASSERT_GT(window["objects"][plane]["speed"].get<double>(), 1.0) << "the plane must be flying to compare";
    EXPECT_GT(pitch_of(window, plane), 5) << "inverted, Pitch up's new key puts the nose down";
    const std::string saved = skyrun_test::read_text(settings);
    EXPECT_NE(saved.find(R"("K": ["-Mouse Y"])"), std::string::npos) << "the window saved the new key: " << saved;
    {
        const std::string rec = skyrun_test::read_text(dir.path + "/w.rec");
        EXPECT_NE(rec.find("\"invert_pitch\": true"), std::string::npos) << "the header carries it";
        EXPECT_NE(rec.find("\"self_level\": true"), std::string::npos) << "the header carries it";
    }

    // The player's file now says otherwise; the replays keep the recorded settings.
    const std::string otherwise = R"({"vehicles": {"aeroplane": {"invert_pitch": false}}})";
    skyrun_test::write_text(settings, otherwise);
    const auto r = skyrun_test::run_process({SKYRUN_BINARY, "--headless", "--replay", dir.path + "/w.rec", "--watch",
                                             plane, "--report", dir.path + "/replayed.json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json replayed = json::parse(skyrun_test::read_text(dir.path + "/replayed.json"));
    EXPECT_EQ(replayed["replay"]["result"], "as recorded");
    // The window's run alone read the player's file.
    json read_file = window;
    json log = json::array();
    for (auto& l : window["log"])
        if (l["text"].get<std::string>().rfind("settings: ", 0) != 0) log.push_back(l);
    read_file["log"] = log;
    EXPECT_EQ(comparable(replayed), comparable(read_file));
    const auto again = in_window(dir, {"--replay", dir.path + "/w.rec", "--watch", plane, "--report",
                                       dir.path + "/rewatched.json"});
    ASSERT_EQ(again.status, 0) << again.err;
    const json rewatched = json::parse(skyrun_test::read_text(dir.path + "/rewatched.json"));
    EXPECT_EQ(rewatched["replay"]["result"], "as recorded");
    EXPECT_EQ(comparable(rewatched), comparable(window));
    EXPECT_EQ(skyrun_test::read_text(settings), otherwise) << "a replay writes no settings";

    // The same keys with neither: K pitches up, the nose comes up.
    args = run;
    args.insert(args.end(), {"--headless", "--data-dir", dir.path + "/plain", "--report", dir.path + "/plain.json"});
    args.insert(args.begin(), SKYRUN_BINARY);
    const auto plain = skyrun_test::run_process(args);
    ASSERT_EQ(plain.status, 0) << plain.err;
    const json normal = json::parse(skyrun_test::read_text(dir.path + "/plain.json"));
    EXPECT_LT(pitch_of(normal, plane), -5);
}

TEST(ReplayWindow, ADamagedRecordingIsRefusedBeforeTheWindowOpens) {
    if (!std::filesystem::exists("/usr/bin/xvfb-run")) GTEST_SKIP() << "xvfb-run is needed (Debian: xvfb xauth)";
    TempDir dir("replay-window-refused");
    skyrun_test::write_text(dir.path + "/bad.rec", "SKYRUNRP\x01");
    const auto r = in_window(dir, {"--replay", dir.path + "/bad.rec", "--report", dir.path + "/report.json"});
    if (r.err.find("window mode is not built") != std::string::npos) GTEST_SKIP() << "this skyrun has no window mode";
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(dir.path + "/bad.rec: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(" at byte "), std::string::npos) << r.err;
    EXPECT_TRUE(skyrun_test::read_text(dir.path + "/report.json").empty()) << "nothing ran";
}

}  // namespace
}  // namespace replay_window
