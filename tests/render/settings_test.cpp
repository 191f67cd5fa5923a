/*
 * Checks the path from JSON text to a Settings value: defaults, overrides, refusals, files on disk
 * and where the settings file is looked for. The parsing tests hand parse_settings a string and
 * examine its result, the filled struct and the error text. The loading tests go one level up,
 * writing real files for load_settings, which hands back a Settings even when the file is bad or
 * absent and reports a bad one through the debug log. That log is shared, so a test that counts
 * its entries clears it first.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/log.h"
#include "engine/graphics/settings.h"
#include "support/process.h"

using namespace engine;

namespace {

TEST(Settings, EmptyObjectGivesTheDefaults) {
    Settings s;
    std::string err;
    ASSERT_TRUE(parse_settings("{}", s, err)) << err;
    EXPECT_FLOAT_EQ(s.audio.master, 1.0f);
    EXPECT_FLOAT_EQ(s.audio.music, 0.8f);
    EXPECT_FLOAT_EQ(s.audio.effects, 1.0f);
    EXPECT_EQ(s.window.width, 1280);
    EXPECT_EQ(s.window.height, 720);
    EXPECT_TRUE(s.window.vsync);
    EXPECT_TRUE(s.window.pause_when_unfocused);
    EXPECT_EQ(s.bindings.keys, default_bindings().keys);
}

TEST(Settings, ValuesAndRebindingsAreRead) {
    Settings s;
    std::string err;
    ASSERT_TRUE(parse_settings(R"({
        "audio": {"master": 0.5, "music": 0, "effects": 0.25},
        "window": {"width": 1920, "height": 1080, "fullscreen": true, "vsync": false, "pause_when_unfocused": false},
        "keys": {"left ctrl": [], "Space": ["Fire1"], "I": ["+Vertical", "+Mouse Y"]},
        "gamepad": {"buttons": {"a": ["Space"]}, "axes": {"rightx": ["-Mouse X"]}, "dead_zone": 0.3}})",
                               s, err))
        << err;
    EXPECT_FLOAT_EQ(s.audio.master, 0.5f);
    EXPECT_FLOAT_EQ(s.audio.music, 0.0f);
    EXPECT_FLOAT_EQ(s.audio.effects, 0.25f);
    EXPECT_EQ(s.window.width, 1920);
    EXPECT_TRUE(s.window.fullscreen);
    EXPECT_FALSE(s.window.vsync);
    EXPECT_FALSE(s.window.pause_when_unfocused);
    // A listed key replaces its defaults (an empty list unbinds it); the others keep theirs.
    ASSERT_NE(s.bindings.key("Left Ctrl"), nullptr);
    // The JSON spells this key "left ctrl", so key names match without regard to case. An unbound
    // key is still found, with an empty list rather than a null pointer.
    EXPECT_TRUE(s.bindings.key("Left Ctrl")->empty());
    // A target without a sign becomes a button with value 1; "+" or "-" in front makes it an axis,
    // as "-Mouse X" below gives Mouse X with -1.
    EXPECT_EQ(*s.bindings.key("Space"), (std::vector<BindingTarget>{{BindingTarget::Kind::Button, "Fire1", 1}}));
    EXPECT_EQ(s.bindings.key("I")->size(), 2u);
    EXPECT_EQ(*s.bindings.key("Up"), *default_bindings().key("Up"));
    EXPECT_EQ(s.bindings.pad_buttons.at("a"), (std::vector<BindingTarget>{{BindingTarget::Kind::Button, "Space", 1}}));
    EXPECT_EQ(s.bindings.pad_axes.at("rightx"), (std::vector<BindingTarget>{{BindingTarget::Kind::Axis, "Mouse X", -1}}));
    // Pad axes merge entry by entry too: listing rightx leaves leftx at its default.
    EXPECT_EQ(s.bindings.pad_axes.at("leftx"), default_bindings().pad_axes.at("leftx"));
    EXPECT_FLOAT_EQ(s.bindings.pad_dead_zone, 0.3f);
}

TEST(Settings, BadFilesAreRefusedWithWhereAndWhat) {
    struct Case {
        const char* text;
        const char* message;  // a part of the error
    };
    // Each text breaks one rule, and the message must say where. "[1, 2]" is valid JSON but not an
    // object, and a vsync of 1 is not taken as true.
    const Case cases[] = {
        {"{\"audio\": {\"master\": 0.5", "malformed JSON"},
        {"[1, 2]", "expected an object"},
        {R"({"sound": {}})", "unknown entry \"sound\""},
        {R"({"audio": {"master": 1.5}})", "audio.master: expected a number from 0 to 1"},
        {R"({"audio": {"music": "loud"}})", "audio.music: expected a number from 0 to 1"},
        {R"({"audio": {"volume": 1}})", "audio: unknown entry \"volume\""},
        {R"({"window": {"width": 10}})", "window.width: expected a whole number from 320"},
        {R"({"window": {"vsync": 1}})", "window.vsync: expected true or false"},
        {R"({"keys": {"Hyper": ["Fire1"]}})", "no key named \"Hyper\""},
        {R"({"keys": {"W": "+Vertical"}})", "keys.W: expected a list of targets"},
        {R"({"keys": {"W": ["+"]}})", "\"+\" is not a target"},
        {R"({"keys": {"W": [3]}})", "targets are strings"},
        {R"({"gamepad": {"buttons": {"z": ["Fire1"]}}})", "unknown name \"z\""},
        {R"({"gamepad": {"axes": {"leftz": ["+Horizontal"]}}})", "unknown name \"leftz\""},
        {R"({"gamepad": {"dead_zone": -0.1}})", "gamepad.dead_zone"},
    };
    for (const Case& c : cases) {
        Settings s;
        s.audio.master = 0.1f;  // must come back as the default
        std::string err;
        EXPECT_FALSE(parse_settings(c.text, s, err)) << c.text;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.text << " -> " << err;
        // Getting 1.0 instead of the 0.1 set above shows that a refusal resets the struct, even
        // for texts that never mention audio.
        EXPECT_FLOAT_EQ(s.audio.master, 1.0f) << c.text;
    }
}

TEST(Settings, BadFileLogsOneLineAndUsesTheDefaults) {
    const std::string dir = skyrun_test::temp_dir("settings");
    const std::string path = dir + "/settings.json";
    skyrun_test::write_text(path, R"({"audio": {"master": 0.2, "music": 7}})");
    debug_log().clear();
    const Settings s = load_settings(path);
    // One bad value drops the whole file: master's 0.2 is in range, but music's 7 is not, so
    // master is 1.0 again.
    EXPECT_FLOAT_EQ(s.audio.master, 1.0f);
    const auto lines = debug_log().entries();
    // Stops the test here if nothing was logged, since lines[0] is read next.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].error);
    EXPECT_EQ(lines[0].text, "settings: " + path + ": audio.music: expected a number from 0 to 1; using the defaults");
}

TEST(Settings, MissingFileIsQuietlyTheDefaults) {
    debug_log().clear();
    // Needs a directory with no settings.json in it, although other tests pass temp_dir the same
    // name.
    const Settings s = load_settings(skyrun_test::temp_dir("settings") + "/settings.json");
    EXPECT_FLOAT_EQ(s.audio.music, 0.8f);
    EXPECT_TRUE(debug_log().entries().empty());
}

TEST(Settings, GoodFileIsRead) {
    const std::string path = skyrun_test::temp_dir("settings") + "/settings.json";
    skyrun_test::write_text(path, R"({"audio": {"effects": 0.4}})");
    // 0.4 differs from the default of 1.0, so falling back to the defaults would fail here.
    EXPECT_FLOAT_EQ(load_settings(path).audio.effects, 0.4f);
}

TEST(Settings, PathFollowsTheXdgRules) {
    struct Case {
        // Null means the variable is unset, "" that it is set but empty; both fall back to .config
        // under the home directory.
        const char* xdg;
        const char* home;
        const char* expect;
    };
    const Case cases[] = {
        {"/cfg", "/home/p", "/cfg/skyrun/settings.json"},
        {"", "/home/p", "/home/p/.config/skyrun/settings.json"},
        {"relative/cfg", "/home/p", "/home/p/.config/skyrun/settings.json"},  // XDG: only absolute paths count
        {nullptr, "/home/p", "/home/p/.config/skyrun/settings.json"},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        // The environment outlives each round, so both variables are overwritten or removed every
        // time; otherwise "/cfg" from the first case would leak into the unset ones.
        if (c.xdg) setenv("XDG_CONFIG_HOME", c.xdg, 1);
        else unsetenv("XDG_CONFIG_HOME");
        if (c.home) setenv("HOME", c.home, 1);
        else unsetenv("HOME");
        EXPECT_EQ(settings_path(), c.expect) << (c.xdg ? c.xdg : "(unset)");
    }
}

}  // namespace
