// The window's own fullscreen key (F11) and the Settings screen agree: after F11 the screen
// reads Fullscreen ON, open or opened later, and the file keeps it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ads/AdSdks.h"
#include "engine/platform/live_settings.h"
#include "engine/platform/settings.h"
#include "frontend_fixture.h"
#include "support/process.h"

namespace {

const std::string kCard = "SettingsCanvas/pnSettings/Card";

class SettingsFullscreenKey : public frontend_test::FrontendTest {
protected:
    SettingsFullscreenKey() {
        use_game_scenes();
        engine::live_settings() = engine::Settings{};
        engine::live_settings_path().clear();
        ads::AdSdks::reset();
        devices();
    }
    ~SettingsFullscreenKey() override {
        ads::AdSdks::reset();
        engine::live_settings() = engine::Settings{};
        engine::live_settings_path().clear();
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    std::string shown() { return label(kCard + "/Fullscreen/Toggle/Label"); }
    std::string dir_;
};

TEST_F(SettingsFullscreenKey, TheOpenScreenFollowsTheKeyAndTheFileKeepsIt) {
    dir_ = skyrun_test::temp_dir("settings-f11");
    const std::string path = dir_ + "/skyrun/settings.json";
    engine::live_settings_path() = path;
    load("MainMenu");
    run_game(4);
    click("Canvas/Mainmenu/btnSettings");
    frame();
    ASSERT_EQ(shown(), "OFF");

    engine::fullscreen_changed(true);  // what the window does on F11
    frame();
    EXPECT_EQ(shown(), "ON");
    EXPECT_TRUE(engine::load_settings(path).window.fullscreen);

    engine::fullscreen_changed(false);
    frame();
    EXPECT_EQ(shown(), "OFF");
    EXPECT_FALSE(engine::load_settings(path).window.fullscreen);

    // Closed meanwhile: it opens on what the window is.
    tap("Escape");
    engine::fullscreen_changed(true);
    click("Canvas/Mainmenu/btnSettings");
    frame();
    EXPECT_EQ(shown(), "ON");
}

}  // namespace
