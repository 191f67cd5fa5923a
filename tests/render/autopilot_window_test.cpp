// The autopilot's demo in a real window: a key pressed on the window (xdotool, under Xvfb)
// hands the game over to the player.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "support/process.h"

namespace autopilot_window {
namespace {

using nlohmann::json;

using skyrun_test::TempDir;

TEST(AutopilotWindow, ARealKeyOnTheWindowEndsTheDemo) {
    if (!std::filesystem::exists("/usr/bin/xvfb-run") || !std::filesystem::exists("/usr/bin/xdotool"))
        GTEST_SKIP() << "xvfb-run and xdotool are needed (Debian: xvfb xauth xdotool)";
    TempDir dir("hand-over-window");
    const std::string report = dir.path + "/report.json";
    // The game in a window on a virtual display; xdotool waits for its window and presses W.
    const std::string game = std::string(SKYRUN_BINARY) + " --autopilot --level 1 --seconds 60 --until-log \"autopilot: off\"" +
                             " --data-dir " + dir.path + "/data --report " + report;
    const std::string script = game + " & game=$!; xdotool search --sync --name '^Skyrun$' windowfocus --sync key w; wait $game";
    const auto r = skyrun_test::run_process({"/usr/bin/env", "XDG_CONFIG_HOME=" + dir.path + "/config",
                                             "XDG_DATA_HOME=" + dir.path + "/xdg", "SDL_AUDIODRIVER=dummy",
                                             "/usr/bin/xvfb-run", "-a", "-s", "-screen 0 1280x720x24", "/bin/sh",
                                             "-c", script});
    if (r.err.find("window mode is not built") != std::string::npos) GTEST_SKIP() << "this skyrun has no window mode";
    ASSERT_EQ(r.status, 0) << r.err;
    const json rep = json::parse(skyrun_test::read_text(report), nullptr, false);
    ASSERT_FALSE(rep.is_discarded()) << "no report";
    EXPECT_EQ(rep["stopped_by"], "until-log");
    EXPECT_EQ(rep["autopilot"]["state"], "handed over");
}

}  // namespace
}  // namespace autopilot_window
