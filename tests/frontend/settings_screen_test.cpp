// The settings panel as the player works it: opened from the main menu and the pause panel,
// driven by real keys through the player's devices, saved where the window mode keeps the
// file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "ads/AdSdks.h"
#include "engine/platform/live_settings.h"
#include "engine/input/player_devices.h"
#include "engine/platform/settings.h"
#include "engine/ui/ui.h"
#include "frontend/SettingsScreen.h"
#include "frontend_fixture.h"
#include "progress/Preferences.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;
using engine::BindingTarget;

const std::string kPanel = "SettingsCanvas/pnSettings";
const std::string kCard = kPanel + "/Card";

std::string row(int n) { return kCard + "/Actions/Action" + std::to_string(n); }

class SettingsScreenTest : public frontend_test::FrontendTest {
protected:
    SettingsScreenTest() {
        use_game_scenes();
        // The live settings outlive an engine: every test starts from the defaults, headless.
        engine::live_settings() = engine::Settings{};
        engine::live_settings_path().clear();
        // An advert left up by an earlier test in this process would take every key.
        ads::AdSdks::reset();
        devices();
    }
    ~SettingsScreenTest() override {
        ads::AdSdks::reset();
        engine::live_settings() = engine::Settings{};
        engine::live_settings_path().clear();
        std::error_code ec;
        for (const auto& d : dirs_) fs::remove_all(d, ec);
    }

    std::string temp_dir() { return dirs_.emplace_back(skyrun_test::temp_dir("settings-screen")); }

    float slider(const std::string& name) {
        return obj(kCard + "/" + name + "/Slider").get_component<engine::Slider>()->value();
    }
    std::string value(const std::string& name) { return label(kCard + "/" + name + "/Value"); }
    // The two key slots of a line as "W, Up" (one alone when the second is empty).
    std::string keys_shown(int n) {
        const std::string second = label(row(n) + "/Key2/Label");
        return label(row(n) + "/Key1/Label") + (second == "-" ? "" : ", " + second);
    }
    std::string pad_shown(int n) { return label(row(n) + "/Pad/Label"); }
    std::string status() { return label(kCard + "/Status"); }
    std::string live_text() { return engine::settings_to_json_text(engine::live_settings()); }
    // A key's effective targets for a kind, as text: "[+Mouse Y, Fire1]", "[]", or "no entry".
    static std::string targets(const engine::Bindings& b, const char* kind, const char* key) {
        const auto* list = b.key(kind, key);
        if (!list) return "no entry";
        std::string out;
        for (const BindingTarget& t : *list) out += (out.empty() ? "" : ", ") + engine::binding_target_text(t);
        return "[" + out + "]";
    }
    std::string live_key(const char* kind, const char* key) {
        return targets(engine::live_settings().bindings, kind, key);
    }

    // The panel opened by keys as a player would: Tab round to the button, Enter.
    void press_by_keys(const std::string& button) {
        for (int i = 0; i < 10 && focused() != button; ++i) tap("Tab");
        ASSERT_EQ(focused(), button);
        tap("Return");
        ASSERT_TRUE(active(kPanel));
    }
    void open_from_menu() {
        load("MainMenu");
        run_game(4);
        press_by_keys("Canvas/Mainmenu/btnSettings");
    }
    std::string kind_look(const std::string& kind) {
        return obj(kCard + "/Kinds/" + kind).get_component<engine::Image>()->sprite.name;
    }

private:
    std::vector<std::string> dirs_;
};

TEST_F(SettingsScreenTest, OpensFromTheMainMenuShowingTheLiveSettingsAndBackReturns) {
    engine::Settings s;
    s.audio.master = 0.4f;
    s.window.vsync = false;
    s.bindings.ramp_rise = 0;
    s.bindings.kinds["aeroplane"].keys["T"] = {*engine::parse_binding_target("Space")};
    s.bindings.kinds["aeroplane"].keys["Space"] = {};
    engine::live_settings() = s;

    open_from_menu();
    EXPECT_FALSE(active("Canvas/Mainmenu"));
    EXPECT_EQ(focused(), kCard + "/Master/Slider");
    EXPECT_FLOAT_EQ(slider("Master"), 0.4f);
    EXPECT_EQ(value("Master"), "40%");
    EXPECT_EQ(value("Music"), "80%");
    EXPECT_EQ(label(kCard + "/Vsync/Toggle/Label"), "OFF");
    EXPECT_EQ(label(kCard + "/Fullscreen/Toggle/Label"), "OFF");
    EXPECT_EQ(value("RampRise"), "instant");
    EXPECT_EQ(value("RampFall"), "3.0/s");
    // The aeroplane's keys, from its table over the general one and the keys' own buttons.
    EXPECT_EQ(label(row(1) + "/Name"), "Pitch down");
    EXPECT_EQ(keys_shown(1), "W, Up");
    EXPECT_EQ(keys_shown(5), "Q");
    EXPECT_EQ(label(row(7) + "/Name"), "Throttle up");
    EXPECT_EQ(keys_shown(7), "T") << "Space is unbound here, so it no longer counts as its own key";
    EXPECT_EQ(keys_shown(8), "C");
    EXPECT_EQ(keys_shown(9), "Left Ctrl, Right Ctrl");
    EXPECT_EQ(label(row(10) + "/Name"), "Restart");
    EXPECT_EQ(keys_shown(10), "R");
    EXPECT_EQ(pad_shown(10), "Back");
    // The helicopter lists its own eight, then the restart.
    click(kCard + "/Kinds/Helicopter");
    EXPECT_EQ(label(row(1) + "/Name"), "Forward");
    EXPECT_EQ(keys_shown(1), "W, Up");
    EXPECT_EQ(keys_shown(7), "Space");
    EXPECT_EQ(label(row(9) + "/Name"), "Restart");
    EXPECT_FALSE(active(row(10)));

    tap("Escape");
    EXPECT_FALSE(active(kPanel));
    EXPECT_TRUE(active("Canvas/Mainmenu"));
    EXPECT_EQ(focused(), "Canvas/Mainmenu/btnPlay");
}

TEST_F(SettingsScreenTest, KeysMoveSlidersAndTogglesAndEveryChangeAppliesAtOnce) {
    std::vector<engine::Settings> heard;
    const int id = engine::add_settings_applier([&](const engine::Settings& s) { heard.push_back(s); });
    open_from_menu();
    tap("Left");
    tap("Left");
    EXPECT_FLOAT_EQ(engine::live_settings().audio.master, 0.9f);
    EXPECT_EQ(value("Master"), "90%");
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_FLOAT_EQ(heard.back().audio.master, 0.9f);
    tap("Down");
    EXPECT_EQ(focused(), kCard + "/Music/Slider");
    tap("Right");
    EXPECT_FLOAT_EQ(engine::live_settings().audio.music, 0.85f);
    // The ramp, a twentieth of 0..10 a step, down to "instant"; the devices ramp with it.
    for (int i = 0; i < 5; ++i) tap("Down");
    EXPECT_EQ(focused(), kCard + "/RampRise/Slider");
    for (int i = 0; i < 6; ++i) tap("Left");
    EXPECT_FLOAT_EQ(engine::live_settings().bindings.ramp_rise, 0.0f);
    EXPECT_EQ(value("RampRise"), "instant");
    EXPECT_FLOAT_EQ(devices().bindings().ramp_rise, 0.0f);
    // Space presses on the front end: up to Fullscreen and on.
    for (int i = 0; i < 3; ++i) tap("Up");
    EXPECT_EQ(focused(), kCard + "/Fullscreen/Toggle");
    tap("Space");
    EXPECT_TRUE(engine::live_settings().window.fullscreen);
    EXPECT_TRUE(heard.back().window.fullscreen);
    EXPECT_EQ(label(kCard + "/Fullscreen/Toggle/Label"), "ON");
    // From the toggles Right goes across to the frame cap beside Vsync and on to the keys,
    // not up to a slider.
    tap("Right");
    EXPECT_EQ(focused(), kCard + "/Vsync/Cap");
    tap("Right");
    EXPECT_EQ(focused().rfind(kCard + "/Actions/", 0), 0u) << focused();
    engine::remove_settings_applier(id);
}

TEST_F(SettingsScreenTest, EachKeySlotTakesAFreeKeyAloneAndTheOtherKeyStays) {
    // The aeroplane's Up also holds Fire1 here: it keeps that, and the pitch, while W moves.
    engine::live_settings().bindings.kinds["aeroplane"].keys["Up"] = {*engine::parse_binding_target("+Mouse Y"),
                                                                      *engine::parse_binding_target("Fire1")};
    open_from_menu();
    const auto pitch = *engine::parse_binding_target("+Mouse Y");
    const auto throttle = *engine::parse_binding_target("Space");
    EXPECT_EQ(keys_shown(1), "W, Up");

    click(row(1) + "/Key1");
    EXPECT_EQ(status(), "Press a key (Esc cancels)");
    EXPECT_EQ(label(row(1) + "/Key1/Label"), "...");
    EXPECT_EQ(label(row(1) + "/Key2/Label"), "Up");
    tap("I");
    EXPECT_EQ(live_key("aeroplane", "I"), "[+Mouse Y]");
    EXPECT_EQ(live_key("aeroplane", "W"), "[]");
    EXPECT_EQ(live_key("aeroplane", "Up"), "[+Mouse Y, Fire1]");
    EXPECT_EQ(keys_shown(1), "I, Up");
    EXPECT_EQ(status(), "Pitch down: I, Up");

    // The second slot moves alone and keeps its place, though B sorts before I.
    click(row(1) + "/Key2");
    tap("B");
    EXPECT_EQ(live_key("aeroplane", "Up"), "[Fire1]");
    EXPECT_EQ(live_key("aeroplane", "B"), "[+Mouse Y]");
    EXPECT_EQ(live_key("aeroplane", "I"), "[+Mouse Y]");
    EXPECT_EQ(keys_shown(1), "I, B");
    EXPECT_EQ((SettingsScreen::keys_of(engine::live_settings().bindings, "aeroplane", pitch)),
              (std::vector<std::string>{"B", "I"}));

    // An action with one key takes a second one without losing the first.
    EXPECT_EQ(keys_shown(7), "Space");
    click(row(7) + "/Key2");
    tap("T");
    EXPECT_EQ(live_key("aeroplane", "T"), "[Space]");
    EXPECT_EQ(live_key("aeroplane", "Space"), "no entry") << "Space still holds its own button";
    EXPECT_EQ(keys_shown(7), "Space, T");
    // Its first slot moved: Space lets go of the throttle by holding nothing.
    click(row(7) + "/Key1");
    tap("G");
    EXPECT_EQ(live_key("aeroplane", "Space"), "[]");
    EXPECT_EQ(keys_shown(7), "G, T");
    // The other kinds and the menus keep theirs; the devices drive with the new table.
    EXPECT_EQ(SettingsScreen::keys_of(engine::live_settings().bindings, "helicopter", throttle),
              std::vector<std::string>{"Space"});
    EXPECT_EQ(live_key("", "I"), "no entry");
    EXPECT_EQ(live_key("car", "W"), "[+Vertical]");
    EXPECT_EQ(live_key("helicopter", "Space"), "no entry");
    EXPECT_EQ(targets(devices().bindings(), "aeroplane", "T"), "[Space]");
    EXPECT_EQ(targets(devices().bindings(), "aeroplane", "B"), "[+Mouse Y]");
    EXPECT_FALSE(devices().capturing());
}

// The pad line: the stick's half moves to the new input, and the opposite action keeps the
// other half of the same stick.
TEST_F(SettingsScreenTest, APadInputIsRebindableAndKeepsTheOppositeHalf) {
    open_from_menu();
    EXPECT_EQ(pad_shown(1), "LS up");     // Pitch down
    EXPECT_EQ(pad_shown(2), "LS down");   // Pitch up
    EXPECT_EQ(pad_shown(7), "RT");        // Throttle up
    EXPECT_EQ(pad_shown(9), "X");         // Air brakes
    const std::string before = live_text();
    // Esc cancels; A is the menus'; an input in use is refused.
    click(row(1) + "/Pad");
    EXPECT_EQ(status(), "Press a button or move a stick (Esc cancels)");
    EXPECT_EQ(pad_shown(1), "...");
    tap("Q");  // a key is no pad input: still waiting
    EXPECT_TRUE(devices().capturing_pad());
    EXPECT_EQ(pad_shown(1), "...");
    EXPECT_EQ(live_text(), before);
    tap("Escape");
    EXPECT_EQ(status(), "");
    EXPECT_FALSE(devices().capturing_pad());
    EXPECT_TRUE(active(kPanel));
    struct Refusal {
        engine::PadState pad;
        const char* message;
    };
    const Refusal refusals[] = {
        {{{{"a", true}}, {}}, "A is kept for the menus"},
        {{{}, {{"lefttrigger", 1.0f}}}, "LT is already used for Throttle down"},
        {{{}, {{"lefty", 0.9f}}}, "LS down is already used for Pitch up"},
        {{{{"y", true}}, {}}, "Y is already used for M"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.message);
        click(row(1) + "/Pad");
        devices().set_pads({r.pad});
        run_game(0.05);
        EXPECT_EQ(status(), r.message);
        EXPECT_EQ(live_text(), before);
        devices().set_pads({});
        run_game(0.05);
    }
    EXPECT_TRUE(active(kPanel)) << "nothing the pad pressed reached the menu";

    click(row(1) + "/Pad");
    devices().set_pads({{{{"leftstick", true}}, {}}});
    run_game(0.05);
    devices().set_pads({});
    run_game(0.05);
    EXPECT_EQ(status(), "Pitch down: LS click");
    EXPECT_EQ(pad_shown(1), "LS click");
    EXPECT_EQ(pad_shown(2), "LS down");
    const engine::Bindings& b = engine::live_settings().bindings;
    const auto pitch_down = *engine::parse_binding_target("+Mouse Y");
    const auto pitch_up = *engine::parse_binding_target("-Mouse Y");
    EXPECT_EQ(SettingsScreen::pad_inputs_of(b, "aeroplane", pitch_down),
              (std::vector<std::string>{"-righty", "leftstick", "dpup"}));
    EXPECT_EQ(SettingsScreen::pad_inputs_for_action(b, "aeroplane", "Pitch down"),
              SettingsScreen::pad_inputs_of(b, "aeroplane", pitch_down));
    EXPECT_EQ(SettingsScreen::keys_for_action(b, "helicopter", "Rotate left"), std::vector<std::string>{"Q"});
    EXPECT_TRUE(SettingsScreen::keys_for_action(b, "car", "Pitch down").empty());
    EXPECT_EQ(SettingsScreen::pad_inputs_of(b, "aeroplane", pitch_up),
              (std::vector<std::string>{"+lefty", "+righty", "dpdown"}));
    // The devices fly with it: the left stick pushed up no longer pitches down, pulled back
    // it still pitches up (the menu is up, so a button stands for the pad here).
    const auto* lefty = b.pad_axis("aeroplane", "lefty");
    ASSERT_NE(lefty, nullptr);
    EXPECT_TRUE(lefty->empty());
    EXPECT_EQ(b.pad_axis("aeroplane", "+lefty")->front(), pitch_up);
    EXPECT_EQ(b.pad_button("aeroplane", "leftstick")->front(), pitch_down);
    EXPECT_EQ(devices().bindings().pad_button("aeroplane", "leftstick")->front(), pitch_down);
    // Saved and read back, it is the same.
    engine::Settings back;
    std::string err;
    ASSERT_TRUE(engine::parse_settings(live_text(), back, err)) << err;
    EXPECT_EQ(SettingsScreen::pad_inputs_of(back.bindings, "aeroplane", pitch_up),
              (std::vector<std::string>{"+lefty", "+righty", "dpdown"}));
}

TEST_F(SettingsScreenTest, AKeyInUseIsRefusedAndEscCancels) {
    open_from_menu();
    struct Case {
        const char* kind_button;
        int action;
        const char* key;
        const char* message;
    };
    const Case cases[] = {
        {"Aeroplane", 7, "Q", "Q is already used for Yaw left"},          // bound in the kind's table
        {"Aeroplane", 9, "C", "C is already used for Throttle down"},     // C holds its own button
        {"Aeroplane", 7, "Space", "Space is already used for Throttle up"},
        {"Helicopter", 1, "Left", "Left is already used for Lean left"},  // the kind's arrows
        {"Car", 5, "Left Ctrl", "Left Ctrl is already used for Fire1"},   // the general table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        click(kCard + "/Kinds/" + c.kind_button);
        const std::string before = live_text();
        const std::string shown = keys_shown(c.action);
        click(row(c.action) + "/Key1");
        tap(c.key);
        EXPECT_EQ(status(), c.message);
        EXPECT_EQ(live_text(), before) << "nothing moves";
        EXPECT_EQ(keys_shown(c.action), shown);
        EXPECT_TRUE(active(kPanel));
    }
    // Esc during "press a key" cancels the key alone, not the panel.
    click(kCard + "/Kinds/Aeroplane");
    const std::string before = live_text();
    click(row(8) + "/Key1");
    tap("Escape");
    EXPECT_TRUE(active(kPanel));
    EXPECT_EQ(status(), "");
    EXPECT_EQ(keys_shown(8), "C");
    EXPECT_EQ(live_text(), before);
    EXPECT_FALSE(devices().capturing());
    tap("Escape");
    EXPECT_FALSE(active(kPanel));
}

TEST_F(SettingsScreenTest, ResetPutsEverySettingBackToTheDefaults) {
    engine::Settings& s = engine::live_settings();
    s.audio.effects = 0.2f;
    s.window.fullscreen = true;
    s.window.pause_when_unfocused = false;
    s.bindings.ramp_fall = 7;
    s.bindings.kinds["car"].keys["J"] = {*engine::parse_binding_target("Space")};
    s.bindings.keys["Left Ctrl"] = {};
    open_from_menu();
    EXPECT_EQ(value("Effects"), "20%");
    click(kCard + "/btnReset");
    EXPECT_EQ(live_text(), engine::settings_to_json_text(engine::Settings{}));
    EXPECT_FLOAT_EQ(slider("Effects"), 1.0f);
    EXPECT_EQ(value("Effects"), "100%");
    EXPECT_EQ(value("RampFall"), "3.0/s");
    EXPECT_EQ(label(kCard + "/Fullscreen/Toggle/Label"), "OFF");
    EXPECT_EQ(label(kCard + "/PauseUnfocused/Toggle/Label"), "ON");
    EXPECT_EQ(keys_shown(9), "Left Ctrl, Right Ctrl");
}

TEST_F(SettingsScreenTest, TheFrameCapBesideVsyncGoesRoundItsChoicesAndIsSaved) {
    const std::string path = temp_dir() + "/skyrun/settings.json";
    engine::live_settings_path() = path;
    open_from_menu();
    const std::string cap = kCard + "/Vsync/Cap";
    EXPECT_EQ(label(cap + "/Label"), "No cap");
    const std::pair<int, const char*> turns[] = {{30, "30 fps"}, {60, "60 fps"}, {120, "120 fps"}, {0, "No cap"}, {30, "30 fps"}};
    for (auto [want, shown] : turns) {
        click(cap);
        EXPECT_EQ(engine::live_settings().window.frame_cap, want);
        EXPECT_EQ(label(cap + "/Label"), shown);
    }
    EXPECT_TRUE(engine::live_settings().window.vsync) << "the cap leaves vsync alone";
    tap("Escape");
    ASSERT_TRUE(fs::exists(path));
    EXPECT_EQ(engine::load_settings(path).window.frame_cap, 30);
    open_from_menu();
    EXPECT_EQ(label(cap + "/Label"), "30 fps");
    click(kCard + "/btnReset");
    EXPECT_EQ(engine::live_settings().window.frame_cap, 0);
    EXPECT_EQ(label(cap + "/Label"), "No cap");
}

TEST_F(SettingsScreenTest, BackWritesTheSettingsFileOnlyWhenSomethingChanged) {
    const std::string path = temp_dir() + "/skyrun/settings.json";
    engine::live_settings_path() = path;
    open_from_menu();
    tap("Escape");
    EXPECT_FALSE(active(kPanel));
    EXPECT_FALSE(fs::exists(path)) << "nothing changed, nothing written";

    press_by_keys("Canvas/Mainmenu/btnSettings");
    tap("Left");  // master 95%
    click(kCard + "/Kinds/Helicopter");
    click(row(5) + "/Key1");
    tap("Z");  // rotate left on Z
    click(kCard + "/Vsync/Toggle");
    tap("Escape");
    EXPECT_FALSE(active(kPanel));
    ASSERT_TRUE(fs::exists(path));
    const engine::Settings read = engine::load_settings(path);
    EXPECT_EQ(engine::settings_to_json_text(read), live_text());
    EXPECT_FLOAT_EQ(read.audio.master, 0.95f);
    EXPECT_FALSE(read.window.vsync);
    EXPECT_EQ(targets(read.bindings, "helicopter", "Z"), "[Q]");
    EXPECT_EQ(targets(read.bindings, "helicopter", "Q"), "[]");
}

TEST_F(SettingsScreenTest, AFailedSaveKeepsThePanelOpenWithTheReason) {
    const std::string dir = temp_dir();
    skyrun_test::write_text(dir + "/file", "not a folder");
    engine::live_settings_path() = dir + "/file/settings.json";
    open_from_menu();
    tap("Left");
    clear_log();
    tap("Escape");
    EXPECT_TRUE(active(kPanel));
    EXPECT_FALSE(active("Canvas/Mainmenu"));
    EXPECT_NE(status().find(dir + "/file"), std::string::npos) << status();
    bool logged_error = false;
    for (const auto& e : engine::debug_log().entries())
        logged_error |= e.error && e.text.find(dir + "/file") != std::string::npos;
    EXPECT_TRUE(logged_error);
    EXPECT_FLOAT_EQ(engine::live_settings().audio.master, 0.95f) << "the change holds for this run";
    EXPECT_TRUE(fs::is_regular_file(dir + "/file"));
    EXPECT_EQ(label(kCard + "/btnBack/Label"), "Close unsaved");
    // Another change is worth another try, which fails as well.
    tap("Left");
    EXPECT_EQ(label(kCard + "/btnBack/Label"), "Back");
    tap("Escape");
    EXPECT_TRUE(active(kPanel));
    EXPECT_EQ(label(kCard + "/btnBack/Label"), "Close unsaved");
    // Back again, with nothing more changed, goes on without the file.
    tap("Escape");
    EXPECT_FALSE(active(kPanel));
    EXPECT_TRUE(active("Canvas/Mainmenu"));
}

TEST_F(SettingsScreenTest, FromThePausePanelItSitsOverItAndSpaceStaysAControl) {
    Preferences::Instance()->LevelUnlock(12);
    Preferences::Instance()->Level(3);
    load("GamePlay");
    frames(3);
    tap("Return");  // the briefing
    tap("Escape");  // pause
    ASSERT_TRUE(active("Canvas/pnPause"));
    press_by_keys("Canvas/pnPause/Card/btnSettings");
    EXPECT_TRUE(active("Canvas/pnPause")) << "under the panel, to come back to";
    EXPECT_EQ(focused(), kCard + "/Master/Slider");
    // The list starts on what the player flies.
    EXPECT_EQ(kind_look("Aeroplane"), "level_button");
    EXPECT_EQ(kind_look("Car"), "ui_button");
    EXPECT_EQ(label(row(7) + "/Name"), "Throttle up");
    // Space presses nothing in play, even on a button.
    for (int i = 0; i < 3; ++i) tap("Down");
    EXPECT_EQ(focused(), kCard + "/Fullscreen/Toggle");
    tap("Space");
    EXPECT_FALSE(engine::live_settings().window.fullscreen);
    tap("Return");
    EXPECT_TRUE(engine::live_settings().window.fullscreen);
    // P is the pause panel's: not while the settings are up.
    tap("P");
    EXPECT_TRUE(active(kPanel));
    EXPECT_TRUE(active("Canvas/pnPause"));
    tap("Escape");  // headless: no settings file, nothing written
    EXPECT_FALSE(active(kPanel));
    EXPECT_TRUE(active("Canvas/pnPause"));
    EXPECT_EQ(focused(), "Canvas/pnPause/Card/btnResume");
    EXPECT_EQ(engine::time().scale, 0);
}

TEST_F(SettingsScreenTest, StickFeelAndTheAircraftOptionsAreSetHere) {
    engine::live_settings().bindings.pad_curve = 2;
    open_from_menu();
    EXPECT_EQ(value("DeadZone"), "20%");
    EXPECT_EQ(value("Sensitivity"), "1.0x");
    EXPECT_EQ(value("Curve"), "squared");
    // Down the left column to the sticks; a step is a twentieth of each slider's range.
    for (int i = 0; i < 8; ++i) tap("Down");
    EXPECT_EQ(focused(), kCard + "/DeadZone/Slider");
    tap("Right");
    EXPECT_FLOAT_EQ(engine::live_settings().bindings.pad_dead_zone, 0.25f);
    EXPECT_FLOAT_EQ(devices().bindings().pad_dead_zone, 0.25f);
    tap("Down");
    for (int i = 0; i < 3; ++i) tap("Right");
    EXPECT_FLOAT_EQ(engine::live_settings().bindings.pad_sensitivity, 1.3f);  // a tenth a press
    EXPECT_EQ(value("Sensitivity"), "1.3x");
    tap("Down");
    for (int i = 0; i < 10; ++i) tap("Right");
    EXPECT_FLOAT_EQ(engine::live_settings().bindings.pad_curve, 3.0f);
    EXPECT_EQ(value("Curve"), "cubic");
    tap("Left");
    EXPECT_EQ(value("Curve"), "power 2.9");

    // The keys' lines and the options under them are reached by the arrows.
    for (int i = 0; i < 7; ++i) tap("Up");
    EXPECT_EQ(focused(), kCard + "/Fullscreen/Toggle");
    tap("Right");
    EXPECT_EQ(focused(), kCard + "/Vsync/Cap");
    tap("Right");
    EXPECT_EQ(focused().rfind(kCard + "/Actions/", 0), 0u) << focused();
    tap("Right");
    EXPECT_EQ(focused().rfind(kCard + "/Actions/", 0), 0u) << focused();
    for (int i = 0; i < 9 && focused().rfind(kCard + "/Actions/", 0) == 0; ++i) tap("Down");
    EXPECT_EQ(focused().rfind(kCard + "/Flags/", 0), 0u) << "next after the last line: " << focused();
    tap("Down");
    EXPECT_EQ(focused().rfind(kCard + "/btn", 0), 0u) << focused();

    // The ghost's run and its opacity, under the prompts.
    EXPECT_EQ(label(kCard + "/Ghost/Toggle/Label"), "My best");
    const std::pair<const char*, const char*> cycle[] = {
        {"autopilot", "Autopilot"}, {"faster", "Faster of the two"}, {"off", "Off"}, {"best", "My best"}};
    for (const auto& [show, shown] : cycle) {
        click(kCard + "/Ghost/Toggle");
        EXPECT_EQ(engine::live_settings().ghost.show, show);
        EXPECT_EQ(label(kCard + "/Ghost/Toggle/Label"), shown);
    }
    EXPECT_EQ(value("GhostOpacity"), "45%");
    tap("Up");
    tap("Left");
    ASSERT_EQ(focused(), kCard + "/Prompts/Toggle");
    tap("Down");
    EXPECT_EQ(focused(), kCard + "/Ghost/Toggle");
    tap("Down");
    ASSERT_EQ(focused(), kCard + "/GhostOpacity/Slider");
    tap("Right");
    EXPECT_FLOAT_EQ(engine::live_settings().ghost.opacity, 0.5f);  // a twentieth a press
    EXPECT_EQ(value("GhostOpacity"), "50%");
    tap("Down");
    EXPECT_EQ(focused(), kCard + "/btnReset");

    // The aircraft's options follow the chosen kind.
    const std::string invert = kCard + "/Flags/InvertPitch", level = kCard + "/Flags/SelfLevel";
    EXPECT_EQ(label(invert + "/Label"), "Invert pitch: OFF");
    EXPECT_EQ(label(level + "/Label"), "Self-levelling: OFF");
    click(invert);
    click(level);
    EXPECT_EQ(label(invert + "/Label"), "Invert pitch: ON");
    EXPECT_EQ(label(level + "/Label"), "Self-levelling: ON");
    EXPECT_TRUE(devices().bindings().inverts_pitch("aeroplane"));
    EXPECT_TRUE(devices().bindings().self_levels("aeroplane"));
    click(kCard + "/Kinds/Helicopter");
    EXPECT_EQ(label(invert + "/Label"), "Invert pitch: OFF") << "each aircraft its own";
    EXPECT_FALSE(active(level)) << "the helicopter's lean comes back by itself";
    click(invert);
    EXPECT_TRUE(engine::live_settings().bindings.inverts_pitch("helicopter"));
    click(kCard + "/Kinds/Car");
    EXPECT_FALSE(active(invert));
    EXPECT_FALSE(active(level));
    const std::string before = live_text();
    SettingsScreen* screen = find("SettingsCanvas")->get_component<SettingsScreen>();
    screen->Toggle(4);  // invert pitch: not for a car, even when asked
    EXPECT_EQ(live_text(), before);
    click(kCard + "/btnReset");
    EXPECT_FALSE(engine::live_settings().bindings.inverts_pitch("helicopter"));
    EXPECT_FLOAT_EQ(engine::live_settings().bindings.pad_curve, 1.0f);
    EXPECT_EQ(value("Curve"), "linear");
}

// In the air: one of Pitch down's keys moved from the pause panel, both keys it now has
// pitch the aeroplane, and the moved key does nothing.
TEST_F(SettingsScreenTest, BothKeysOfAnActionFlyAfterOneIsMoved) {
    Preferences::Instance()->LevelUnlock(12);
    Preferences::Instance()->Level(4);
    load("GamePlay");
    frames(3);
    tap("Return");  // the briefing
    tap("Escape");  // pause
    press_by_keys("Canvas/pnPause/Card/btnSettings");
    click(row(1) + "/Key1");
    tap("I");
    EXPECT_EQ(keys_shown(1), "I, Up");
    tap("Escape");  // the settings
    tap("Escape");  // resume
    ASSERT_FALSE(active("Canvas/pnPause"));
    ASSERT_EQ(engine::time().scale, 1);
    struct Row {
        const char* key;
        float pitch;  // "Mouse Y" once the ramp is up
    };
    const Row rows[] = {{"I", 1}, {"Up", 1}, {"W", 0}, {"S", -1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        devices().key_down(r.key);
        run_game(0.5);
        EXPECT_FLOAT_EQ(eng().input().axis("Mouse Y"), r.pitch);
        devices().key_up(r.key);
        run_game(0.5);
        EXPECT_FLOAT_EQ(eng().input().axis("Mouse Y"), 0);
    }
}

}  // namespace

namespace {

// The prompts' device: Auto follows the last press, Keyboard and Gamepad fix it; the devices
// hear of it at once and the file keeps it.
TEST_F(SettingsScreenTest, ThePromptsRowFixesTheDeviceThePromptsName) {
    open_from_menu();
    const std::string toggle = kCard + "/Prompts/Toggle";
    EXPECT_EQ(label(toggle + "/Label"), "Auto");
    devices().set_pads({{{{"x", true}}, {}}});
    frame();
    devices().set_pads({});
    EXPECT_TRUE(devices().prompts_for_pad()) << "Auto: a pad was pressed last";
    // Down the left column from the first slider to the last row, and Enter.
    for (int i = 0; i < 11; ++i) tap("Down");
    ASSERT_EQ(focused(), toggle);
    tap("Return");
    EXPECT_EQ(label(toggle + "/Label"), "Keyboard");
    EXPECT_EQ(engine::live_settings().prompts, engine::PromptChoice::Keyboard);
    EXPECT_FALSE(devices().prompts_for_pad());
    click(toggle);
    EXPECT_EQ(label(toggle + "/Label"), "Gamepad");
    tap("Down");  // a key pressed: the choice still stands
    EXPECT_TRUE(devices().prompts_for_pad());
    EXPECT_NE(live_text().find("\"prompts\": \"gamepad\""), std::string::npos) << live_text();
    click(toggle);
    EXPECT_EQ(label(toggle + "/Label"), "Auto");
    EXPECT_FALSE(devices().prompts_for_pad());
}

}  // namespace

namespace {

// Yaw left moved to Z on the Settings screen: Help names Z from then on, and a pad in the
// hand turns it into the pad's buttons and sticks.
TEST_F(SettingsScreenTest, HelpNamesTheKeysAsRebound) {
    open_from_menu();
    const std::string help = "HelpCanvas/helpScreen/Body";
    ASSERT_EQ(label(row(5) + "/Name"), "Yaw left");
    click(row(5) + "/Key1");
    tap("Z");
    ASSERT_EQ(keys_shown(5), "Z");
    tap("Escape");
    ASSERT_FALSE(active(kPanel));
    click("Canvas/Mainmenu/btnHelp");
    frame();
    EXPECT_NE(label(help).find("rudder Z / E"), std::string::npos) << label(help);
    EXPECT_EQ(label(help).find("rudder Q"), std::string::npos) << label(help);
    EXPECT_NE(label(help).find("rotate Q / E"), std::string::npos) << "the helicopter keeps its own";
    EXPECT_NE(label(help).find("throttle Space / C"), std::string::npos) << label(help);
    EXPECT_NE(label(help).find("ESC: back"), std::string::npos);

    devices().set_pads({{{{"x", true}}, {}}});
    frame();
    EXPECT_NE(label(help).find("rudder LB / RB"), std::string::npos) << label(help);
    EXPECT_NE(label(help).find("throttle RT / LT"), std::string::npos) << label(help);
    EXPECT_NE(label(help).find("B: back"), std::string::npos) << label(help);
    devices().set_pads({});
    tap("W");
    EXPECT_NE(label(help).find("rudder Z / E"), std::string::npos) << label(help);
}

}  // namespace
