/*
 * Checks how JSON text becomes a Settings value, how a Settings becomes text again, and how that
 * text is loaded from and saved to disk. The parsing tests hand text to parse_settings and look at
 * the fields or the error; the writing tests send settings_to_json_text's output back through the
 * parser; the disk tests run load_settings and save_settings in a temporary folder and compare
 * files and log lines. The helpers targets, expect_same, changed_settings and tree are shared
 * between them. The debug log is shared by the whole process, so a test that counts its lines
 * clears it before the call it watches.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/platform/settings.h"
#include "support/process.h"

using namespace engine;

namespace {

namespace fs = std::filesystem;

// A fresh folder that goes away with the test.
struct ScopedDir {
    // Made as the member is initialised, so a ScopedDir declared inside a loop gives each case its
    // own folder. One object owns one folder: a copy would share the path, and the first of the
    // two to go would delete it for both.
    std::string path = skyrun_test::temp_dir("settings");
    ~ScopedDir() {
        // With an error_code, remove_all reports a file system error here instead of throwing; an
        // exception leaving a destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// No section is required. The expected numbers are written out, so a changed default in Settings
// fails here instead of passing unnoticed.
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
    // at() throws for a missing kind, so this also demands that views has an entry for each
    // control kind, not just the right value where there is one.
    for (auto kind : engine::control_kinds()) EXPECT_EQ(s.views.at(std::string(kind)), engine::CameraView::Chase);
}

TEST(Settings, ValuesAndRebindingsAreRead) {
    Settings s;
    std::string err;
    // "left ctrl" is written in lower case here and looked up as "Left Ctrl" below: a key's name
    // in the file need not match the case.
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
    // An empty list and a missing entry are different things. The pointer is null when there is no
    // entry, which the assert above rules out, and an unbound key still has its entry with no
    // targets in it.
    EXPECT_TRUE(s.bindings.key("Left Ctrl")->empty());
    // The sign decides the kind of target: "Fire1" has none and becomes a button with 1, while
    // "-Mouse X" below becomes an axis named "Mouse X" with -1.
    EXPECT_EQ(*s.bindings.key("Space"), (std::vector<BindingTarget>{{BindingTarget::Kind::Button, "Fire1", 1}}));
    EXPECT_EQ(s.bindings.key("I")->size(), 2u);
    EXPECT_EQ(*s.bindings.key("Up"), *default_bindings().key("Up"));
    EXPECT_EQ(s.bindings.pad_buttons.at("a"), (std::vector<BindingTarget>{{BindingTarget::Kind::Button, "Space", 1}}));
    EXPECT_EQ(s.bindings.pad_axes.at("rightx"), (std::vector<BindingTarget>{{BindingTarget::Kind::Axis, "Mouse X", -1}}));
    EXPECT_EQ(s.bindings.pad_axes.at("leftx"), default_bindings().pad_axes.at("leftx"));
    EXPECT_FLOAT_EQ(s.bindings.pad_dead_zone, 0.3f);
}

TEST(Settings, StickFeelAndAircraftFlagsAreReadAndDefaultOff) {
    Settings s;
    std::string err;
    ASSERT_TRUE(parse_settings("{}", s, err)) << err;
    // Whole numbers such as 1, 2 and 3 are exact in a float, so plain equality is enough in this
    // test.
    EXPECT_EQ(s.bindings.pad_sensitivity, 1.0f);
    EXPECT_EQ(s.bindings.pad_curve, 1.0f);
    for (auto kind : engine::control_kinds()) {
        EXPECT_FALSE(s.bindings.inverts_pitch(kind)) << kind;
        EXPECT_FALSE(s.bindings.self_levels(kind)) << kind;
    }
    ASSERT_TRUE(parse_settings(R"({"gamepad": {"sensitivity": 2, "curve": 3},
        "vehicles": {"aeroplane": {"self_level": true}, "helicopter": {"invert_pitch": true, "keys": {"I": ["W"]}}}})",
                               s, err))
        << err;
    EXPECT_EQ(s.bindings.pad_sensitivity, 2.0f);
    EXPECT_EQ(s.bindings.pad_curve, 3.0f);
    // The aeroplane's section set only self_level; one flag must not bring the other with it.
    EXPECT_FALSE(s.bindings.inverts_pitch("aeroplane"));
    EXPECT_TRUE(s.bindings.self_levels("aeroplane"));
    EXPECT_TRUE(s.bindings.inverts_pitch("helicopter"));
    // The kind's keys stay its defaults beside the flag.
    EXPECT_EQ(*s.bindings.key("helicopter", "W"), *default_bindings().key("helicopter", "W"));
    // Searched as text, so the needles depend on the writer putting one space after each colon.
    const std::string text = settings_to_json_text(s);
    EXPECT_NE(text.find("\"sensitivity\": 2"), std::string::npos) << text;
    EXPECT_NE(text.find("\"self_level\": true"), std::string::npos) << text;
    // The aeroplane has self_level on and invert_pitch off, so a writer that put out both flags of
    // a changed kind would be caught here.
    EXPECT_EQ(text.find("invert_pitch\": false"), std::string::npos) << "off is the default, left out: " << text;
}

TEST(Settings, BadFilesAreRefusedWithWhereAndWhat) {
    // The message need only occur somewhere in the error, so a row can quote just the part it is
    // about. That is why {"sound": {}} has two rows: one for the unknown name, one for the list of
    // known sections.
    struct Case {
        const char* text;
        const char* message;  // a part of the error
    };
    // An error gives the dotted place first, then what was expected there, as in
    // "vehicles.diver.keys.W". Nothing is converted to fit: 1 is not true, "60" is not 60, and
    // 60.5 is not rounded to a frame cap. Several rows quote the lists of known sections, kinds or
    // entries in full, so a new one means changing those rows too.
    const Case cases[] = {
        {"{\"audio\": {\"master\": 0.5", "malformed JSON"},
        {"[1, 2]", "expected an object"},
        {R"({"sound": {}})", "unknown entry \"sound\""},
        {R"({"audio": {"master": 1.5}})", "audio.master: expected a number from 0 to 1"},
        {R"({"audio": {"music": "loud"}})", "audio.music: expected a number from 0 to 1"},
        {R"({"audio": {"volume": 1}})", "audio: unknown entry \"volume\""},
        {R"({"window": {"width": 10}})", "window.width: expected a whole number from 320"},
        {R"({"window": {"vsync": 1}})", "window.vsync: expected true or false"},
        {R"({"window": {"frame_cap": 50}})", "window.frame_cap: expected 30, 60, 120 or 0 (no cap)"},
        {R"({"window": {"frame_cap": "60"}})", "window.frame_cap: expected 30, 60, 120 or 0"},
        {R"({"window": {"frame_cap": 60.5}})", "window.frame_cap: expected 30, 60, 120 or 0"},
        {R"({"keys": {"Hyper": ["Fire1"]}})", "no key named \"Hyper\""},
        {R"({"keys": {"W": "+Vertical"}})", "keys.W: expected a list of targets"},
        {R"({"keys": {"W": ["+"]}})", "\"+\" is not a target"},
        {R"({"keys": {"W": [3]}})", "targets are strings"},
        {R"({"gamepad": {"buttons": {"z": ["Fire1"]}}})", "unknown name \"z\""},
        {R"({"gamepad": {"axes": {"leftz": ["+Horizontal"]}}})", "unknown name \"leftz\""},
        {R"({"gamepad": {"dead_zone": -0.1}})", "gamepad.dead_zone"},
        {R"({"sound": {}})", "(known: audio, window, keys, gamepad, vehicles, keyboard_ramp, promo, views, prompts, ghost)"},
        {R"({"views": {"boat": "near"}})", "views: unknown vehicle kind \"boat\" (known: aeroplane, helicopter, car, diver)"},
        {R"({"views": {"car": "bonnet"}})", "views.car: expected \"chase\", \"near\" or \"cockpit\""},
        {R"({"views": {"car": 2}})", "views.car: expected \"chase\""},
        {R"({"views": ["near"]})", "views: expected an object"},
        {R"({"gamepad": {"axes": {"+": ["W"]}}})", "gamepad.axes: unknown name \"+\""},
        {R"({"gamepad": {"axes": {"leftx+": ["W"]}}})", "gamepad.axes: unknown name \"leftx+\""},
        {R"({"gamepad": {"buttons": {"+a": ["W"]}}})", "gamepad.buttons: unknown name \"+a\""},  // no halves of a button
        {R"({"keyboard_ramp": {"rise": 101}})", "keyboard_ramp.rise: expected a number from 0 to 100"},
        {R"({"keyboard_ramp": {"fall": -1}})", "keyboard_ramp.fall: expected a number from 0 to 100"},
        {R"({"keyboard_ramp": {"fall": "slow"}})", "keyboard_ramp.fall: expected a number from 0 to 100"},
        {R"({"keyboard_ramp": {"speed": 1}})", "keyboard_ramp: unknown entry \"speed\" (known: rise, fall)"},
        {R"({"keyboard_ramp": 3})", "keyboard_ramp: expected an object"},
        {R"({"vehicles": []})", "vehicles: expected an object"},
        {R"({"vehicles": {"boat": {}}})", "vehicles: unknown vehicle kind \"boat\" (known: aeroplane, helicopter, car, diver)"},
        {R"({"vehicles": {"Car": {}}})", "vehicles: unknown vehicle kind \"Car\""},
        {R"({"vehicles": {"car": []}})", "vehicles.car: expected an object"},
        {R"({"vehicles": {"car": {"wheels": {}}}})", "vehicles.car: unknown entry \"wheels\" (known: keys, gamepad)"},
        {R"({"vehicles": {"car": {"keys": {"Hyper": ["Fire1"]}}}})", "vehicles.car.keys: no key named \"Hyper\""},
        {R"({"vehicles": {"diver": {"keys": {"W": ["+"]}}}})", "vehicles.diver.keys.W: \"+\" is not a target"},
        {R"({"vehicles": {"aeroplane": {"gamepad": {"dead_zone": 0.1}}}})",
         "vehicles.aeroplane.gamepad: unknown entry \"dead_zone\" (known: buttons, axes)"},
        {R"({"vehicles": {"helicopter": {"gamepad": {"axes": {"+leftz": ["W"]}}}}})",
         "vehicles.helicopter.gamepad.axes: unknown name \"+leftz\""},
        {R"({"vehicles": {"helicopter": {"gamepad": {"buttons": {"z": ["W"]}}}}})",
         "vehicles.helicopter.gamepad.buttons: unknown name \"z\""},
        {R"({"vehicles": {"car": {"gamepad": {"axes": {"lefty": "+Vertical"}}}}})",
         "vehicles.car.gamepad.axes.lefty: expected a list of targets"},
        {R"({"gamepad": {"sensitivity": 0.1}})", "gamepad.sensitivity: expected a number from 0.2 to 3"},
        {R"({"gamepad": {"sensitivity": "high"}})", "gamepad.sensitivity: expected a number from 0.2 to 3"},
        {R"({"gamepad": {"curve": 0.5}})", "gamepad.curve: expected a number from 1 to 3"},
        {R"({"gamepad": {"curve": 4}})", "gamepad.curve: expected a number from 1 to 3"},
        {R"({"vehicles": {"aeroplane": {"invert_pitch": 1}}})", "vehicles.aeroplane.invert_pitch: expected true or false"},
        {R"({"vehicles": {"aeroplane": {"self_level": "yes"}}})", "vehicles.aeroplane.self_level: expected true or false"},
        // The car has no pitch, and the helicopter's lean comes back by itself.
        {R"({"vehicles": {"car": {"invert_pitch": true}}})", "vehicles.car: unknown entry \"invert_pitch\""},
        {R"({"vehicles": {"helicopter": {"self_level": true}}})",
         "vehicles.helicopter: unknown entry \"self_level\" (known: keys, gamepad, invert_pitch)"},
        {R"({"promo": {"feed": 7}})", "promo.feed: expected a text"},
        {R"({"promo": {"url": "http://x/"}})", "promo: unknown entry \"url\" (known: feed)"},
        {R"({"prompts": "mouse"})", "prompts: expected \"auto\", \"keyboard\" or \"gamepad\""},
        {R"({"prompts": 2})", "prompts: expected \"auto\", \"keyboard\" or \"gamepad\""},
        {R"({"ghost": {"show": "fastest"}})", "ghost.show: expected \"off\", \"best\", \"autopilot\" or \"faster\""},
        {R"({"ghost": {"show": "Autopilot"}})", "ghost.show: expected \"off\", \"best\", \"autopilot\" or \"faster\""},
        {R"({"ghost": {"show": true}})", "ghost.show: expected \"off\", \"best\", \"autopilot\" or \"faster\""},
        {R"({"ghost": {"opacity": 1.5}})", "ghost.opacity: expected a number from 0 to 1"},
        {R"({"ghost": {"colour": "red"}})", "ghost: unknown entry \"colour\" (known: show, opacity)"},
    };
    for (const Case& c : cases) {
        Settings s;
        s.audio.master = 0.1f;  // must come back as the default
        std::string err;
        EXPECT_FALSE(parse_settings(c.text, s, err)) << c.text;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.text << " -> " << err;
        // A refused text must still leave s in a defined state, the defaults, and not with
        // whatever the caller had in it.
        EXPECT_FLOAT_EQ(s.audio.master, 1.0f) << c.text;
    }
}

TEST(Settings, BadFileLogsOneLineAndUsesTheDefaults) {
    const ScopedDir dir;
    const std::string path = dir.path + "/settings.json";
    // The master volume is good and only the music is wrong. The file is refused as a whole, so
    // 0.2 must not survive and master comes back as 1.
    skyrun_test::write_text(path, R"({"audio": {"master": 0.2, "music": 7}})");
    debug_log().clear();
    const Settings s = load_settings(path);
    EXPECT_FLOAT_EQ(s.audio.master, 1.0f);
    const auto lines = debug_log().entries();
    // Asserted, not just expected: with no entry there would be no lines[0] to look at.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].error);
    // The whole line is compared: the path, then the parser's own error, then what was done about
    // it. Changing the wording on either side breaks this.
    EXPECT_EQ(lines[0].text, "settings: " + path + ": audio.music: expected a number from 0 to 1; using the defaults");
}

// The one line a bad file gets reaches the report of a window run: UTF-8 whatever bytes the
// file or its folder's name hold.
TEST(Settings, ABadFilesLineIsUtf8WhateverTheFileHolds) {
    // The UTF-8 form of U+FFFD, the replacement character. One of them must stand in the logged
    // path where the folder's name has its \xFF.
    const std::string R = "\xEF\xBF\xBD";
    // Three ways to break UTF-8: a lead byte \xC3 with no continuation byte after it, the bytes
    // \xFF and \xFE that never occur in UTF-8, and an encoded surrogate, which has the right shape
    // but is forbidden.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"a value", "{\"audio\": {\"master\": \"Bad \xC3\x28\"}}"},
        {"a key", "{\"keys\": {\"\xFF\xFE\": []}}"},
        {"a surrogate", "{\"promo\": {\"feed\": \"\xED\xA0\x80\"}}"},
    };
    for (const auto& c : cases) {
        const ScopedDir dir;
        // The folder's name is broken as well as the file's content, so the path and the parser's
        // message both need repair before they meet in one log line.
        const std::string folder = dir.path + "/conf \xFF";
        fs::create_directories(folder);
        const std::string path = folder + "/settings.json";
        skyrun_test::write_text(path, c.text);
        debug_log().clear();
        const Settings s = load_settings(path);
        EXPECT_FLOAT_EQ(s.audio.master, 1.0f) << c.name;
        const auto lines = debug_log().entries();
        ASSERT_EQ(lines.size(), 1u) << c.name;
        // Only the bad byte may change. The rest of the path has to come through as it was, or the
        // line would no longer tell the player which file is meant.
        EXPECT_NE(lines[0].text.find("settings: " + dir.path + "/conf " + R + "/settings.json: "), std::string::npos)
            << c.name << ": " << lines[0].text;
        EXPECT_NE(lines[0].text.find("using the defaults"), std::string::npos) << c.name << ": " << lines[0].text;
        // dump() throws by default on a string that is not valid UTF-8, so this tests the whole
        // line, including any part of the file the message quotes.
        EXPECT_NO_THROW((void)nlohmann::json(lines[0].text).dump()) << c.name;
    }
    // The log outlives the test, so these lines are not left for the next one.
    debug_log().clear();
}

TEST(Settings, MissingFileIsQuietlyTheDefaults) {
    // Nothing but the load may be in the log, since the test ends by asking for an empty one. A
    // file that is not there is no error, unlike one that cannot be parsed.
    debug_log().clear();
    const ScopedDir dir;
    const Settings s = load_settings(dir.path + "/settings.json");
    EXPECT_FLOAT_EQ(s.audio.music, 0.8f);
    EXPECT_TRUE(debug_log().entries().empty());
}

TEST(Settings, GoodFileIsRead) {
    const ScopedDir dir;
    const std::string path = dir.path + "/settings.json";
    skyrun_test::write_text(path, R"({"audio": {"effects": 0.4}})");
    EXPECT_FLOAT_EQ(load_settings(path).audio.effects, 0.4f);
}

TEST(Settings, PathFollowsTheXdgRules) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expect;
    };
    // An XDG_CONFIG_HOME that is empty or relative counts as unset, and then .config under HOME is
    // used. With neither variable there is nowhere to put the file, and the path is empty.
    const Case cases[] = {
        {"/cfg", "/home/p", "/cfg/skyrun/settings.json"},
        {"", "/home/p", "/home/p/.config/skyrun/settings.json"},
        {"relative/cfg", "/home/p", "/home/p/.config/skyrun/settings.json"},  // XDG: only absolute paths count
        {nullptr, "/home/p", "/home/p/.config/skyrun/settings.json"},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        // The environment belongs to the whole process, so each case sets or unsets both variables
        // and takes nothing over from the case before.
        if (c.xdg) setenv("XDG_CONFIG_HOME", c.xdg, 1);
        else unsetenv("XDG_CONFIG_HOME");
        if (c.home) setenv("HOME", c.home, 1);
        else unsetenv("HOME");
        EXPECT_EQ(settings_path(), c.expect) << (c.xdg ? c.xdg : "(unset)");
    }
}

// Builds the expected lists from the same short texts a settings file uses, in the order given,
// which matters when lists are compared. The parse result is dereferenced at once, so pass only
// texts that are targets, such as "Fire1" or "+Vertical".
std::vector<BindingTarget> targets(std::initializer_list<const char*> texts) {
    std::vector<BindingTarget> out;
    for (const char* t : texts) out.push_back(*parse_binding_target(t));
    return out;
}

TEST(Settings, VehicleTablesAndTheRampAreRead) {
    Settings s;
    std::string err;
    ASSERT_TRUE(parse_settings(R"({
        "gamepad": {"axes": {"-lefty": ["Space"]}},
        "vehicles": {
            "helicopter": {"keys": {"up": ["+Vertical"], "Q": []},
                           "gamepad": {"buttons": {"a": ["Fire1"]}, "axes": {"+leftx": ["E"], "righty": []}}},
            "car": {"keys": {"Space": ["Fire1"]}}},
        "keyboard_ramp": {"rise": 0, "fall": 12.5}})",
                               s, err))
        << err;
    // The yardstick for all that the text above leaves out: whatever is not named there must equal
    // the matching entry in d.
    const Bindings d = default_bindings();
    // A reference into s. The second parse at the end of this test writes s again, so heli may
    // only be used before it.
    const BindingSet& heli = s.bindings.kinds.at("helicopter");
    const BindingSet& dheli = d.kinds.at("helicopter");
    // A kind's entry replaces that kind's default, under the name the key table spells.
    EXPECT_EQ(heli.keys.at("Up"), targets({"+Vertical"}));
    EXPECT_TRUE(heli.keys.at("Q").empty());
    // An entry stored under the file's own spelling would sit beside the default "Up" without
    // replacing it, and the key would keep its old meaning.
    EXPECT_EQ(heli.keys.count("up"), 0u);
    EXPECT_EQ(heli.pad_buttons.at("a"), targets({"Fire1"}));
    EXPECT_EQ(heli.pad_axes.at("+leftx"), targets({"E"}));
    EXPECT_TRUE(heli.pad_axes.at("righty").empty());
    // The kind's other defaults stay, and so do the other kinds and the general tables.
    EXPECT_EQ(heli.keys.at("Down"), dheli.keys.at("Down"));
    // The two halves of an axis are entries of their own: rebinding "+leftx" leaves "-leftx" as it
    // was.
    EXPECT_EQ(heli.pad_axes.at("-leftx"), dheli.pad_axes.at("-leftx"));
    EXPECT_EQ(heli.pad_buttons.at("dpup"), dheli.pad_buttons.at("dpup"));
    EXPECT_EQ(s.bindings.kinds.at("car").keys.at("Space"), targets({"Fire1"}));
    EXPECT_EQ(s.bindings.kinds.at("car").pad_axes, d.kinds.at("car").pad_axes);
    EXPECT_EQ(s.bindings.kinds.at("aeroplane").keys, d.kinds.at("aeroplane").keys);
    EXPECT_EQ(s.bindings.keys, d.keys);
    EXPECT_EQ(s.bindings.pad_axes.at("-lefty"), targets({"Space"}));  // half an axis in general too
    EXPECT_EQ(s.bindings.pad_axes.at("lefty"), d.pad_axes.at("lefty"));
    // 0 is the low end of the range and the 100 further down is the top; both ends are allowed.
    // 12.5 is exact in a float, so plain equality works.
    EXPECT_EQ(s.bindings.ramp_rise, 0.0f);
    EXPECT_EQ(s.bindings.ramp_fall, 12.5f);

    // Left out, the ramp keeps its defaults.
    ASSERT_TRUE(parse_settings(R"({"keyboard_ramp": {"fall": 100}})", s, err)) << err;
    // s still held a rise of 0 from the first text. Getting the default back shows that a parse
    // starts from fresh defaults and does not add to what the caller's object already had.
    EXPECT_EQ(s.bindings.ramp_rise, d.ramp_rise);
    EXPECT_EQ(s.bindings.ramp_fall, 100.0f);
}

// Compares field by field, so a new setting has to be added here by hand or the round trips will
// not notice its loss. The prompt and ghost choices are checked by tests of their own at the end.
// `what` goes into each message, as the callers run this for many cases.
void expect_same(const Settings& a, const Settings& b, const std::string& what) {
    // Plain equality on floats throughout, not nearly equal: a number that is written must be read
    // back as the very same float.
    EXPECT_EQ(a.audio.master, b.audio.master) << what;
    EXPECT_EQ(a.audio.music, b.audio.music) << what;
    EXPECT_EQ(a.audio.effects, b.audio.effects) << what;
    EXPECT_EQ(a.window.width, b.window.width) << what;
    EXPECT_EQ(a.window.height, b.window.height) << what;
    EXPECT_EQ(a.window.fullscreen, b.window.fullscreen) << what;
    EXPECT_EQ(a.window.vsync, b.window.vsync) << what;
    EXPECT_EQ(a.window.pause_when_unfocused, b.window.pause_when_unfocused) << what;
    EXPECT_EQ(a.window.frame_cap, b.window.frame_cap) << what;
    EXPECT_EQ(a.bindings.keys, b.bindings.keys) << what;
    EXPECT_EQ(a.bindings.pad_buttons, b.bindings.pad_buttons) << what;
    EXPECT_EQ(a.bindings.pad_axes, b.bindings.pad_axes) << what;
    EXPECT_EQ(a.bindings.pad_dead_zone, b.bindings.pad_dead_zone) << what;
    EXPECT_EQ(a.bindings.pad_sensitivity, b.bindings.pad_sensitivity) << what;
    EXPECT_EQ(a.bindings.pad_curve, b.bindings.pad_curve) << what;
    EXPECT_EQ(a.bindings.ramp_rise, b.bindings.ramp_rise) << what;
    EXPECT_EQ(a.bindings.ramp_fall, b.bindings.ramp_fall) << what;
    EXPECT_EQ(a.promo.feed, b.promo.feed) << what;
    EXPECT_EQ(a.views, b.views) << what;
    // Equal sizes, together with finding each of a's kinds in b, mean that both hold the same
    // kinds. A failed assert leaves only this helper, not the test that called it, and keeps at()
    // below from throwing.
    ASSERT_EQ(a.bindings.kinds.size(), b.bindings.kinds.size()) << what;
    for (const auto& [kind, set] : a.bindings.kinds) {
        ASSERT_EQ(b.bindings.kinds.count(kind), 1u) << what << ": " << kind;
        const BindingSet& other = b.bindings.kinds.at(kind);
        EXPECT_EQ(set.keys, other.keys) << what << ": " << kind;
        EXPECT_EQ(set.pad_buttons, other.pad_buttons) << what << ": " << kind;
        EXPECT_EQ(set.pad_axes, other.pad_axes) << what << ": " << kind;
        EXPECT_EQ(set.invert_pitch, other.invert_pitch) << what << ": " << kind;
        EXPECT_EQ(set.self_level, other.self_level) << what << ": " << kind;
    }
}

// The change is made in place, so the same one can be applied to a fresh Settings and on top of
// earlier changes.
struct Change {
    const char* name;
    std::function<void(Settings&)> apply;
};

const std::vector<Change>& changed_settings() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // good. The order counts: the save test takes the last entry through back(). The quotes in the
    // promo feed have to be escaped on writing, and the empty lists must come back as unbound, not
    // as the default.
    static const std::vector<Change> changes = {
        {"nothing", [](Settings&) {}},
        // Floats that have no short double form of their own.
        {"volumes", [](Settings& s) { s.audio.master = 0.3f, s.audio.music = 1e-5f, s.audio.effects = 0.7f; }},
        {"window", [](Settings& s) { s.window = {1920, 1080, true, false, false}; }},
        {"frame cap", [](Settings& s) { s.window.frame_cap = 120; }},
        {"ramp and dead zone", [](Settings& s) { s.bindings.ramp_rise = 0, s.bindings.ramp_fall = 12.34f, s.bindings.pad_dead_zone = 0.15f; }},
        {"keys", [](Settings& s) {
             s.bindings.keys["Space"] = targets({"Fire1"});  // new
             s.bindings.keys["Up"] = {};                     // unbound
             s.bindings.keys["Left Ctrl"] = targets({"Fire1", "+Vertical"});
         }},
        {"pad", [](Settings& s) {
             s.bindings.pad_buttons["a"] = targets({"Space"});
             s.bindings.pad_buttons["x"] = {};
             s.bindings.pad_axes["-lefty"] = targets({"W"});
             s.bindings.pad_axes["leftx"] = targets({"-Horizontal"});
         }},
        {"vehicles", [](Settings& s) {
             auto& k = s.bindings.kinds;
             k["helicopter"].keys["Up"] = targets({"+Vertical"});
             k["helicopter"].pad_axes["+leftx"] = {};
             k["car"].pad_buttons["x"] = targets({"Fire1"});
             k["diver"].keys["Q"] = targets({"Fire1"});
             k["aeroplane"].pad_axes["righty"] = targets({"+Mouse Y"});
         }},
        {"views", [](Settings& s) {
             // The helicopter and the diver keep their view, so the round trip has both changed
             // and untouched kinds to bring back.
             s.views["aeroplane"] = engine::CameraView::Cockpit;
             s.views["car"] = engine::CameraView::Near;
         }},
        {"stick feel", [](Settings& s) { s.bindings.pad_sensitivity = 1.7f, s.bindings.pad_curve = 2.5f; }},
        {"aircraft", [](Settings& s) {
             auto& k = s.bindings.kinds;
             // Only what the parser accepts for a kind may be set here. The aeroplane takes both
             // flags and the helicopter only invert_pitch; its self_level, or either flag on the
             // car, would be refused as an unknown entry.
             k["aeroplane"].invert_pitch = true;
             k["aeroplane"].self_level = true;
             k["helicopter"].invert_pitch = true;
         }},
        {"promo feed", [](Settings& s) { s.promo.feed = "http://127.0.0.1:8000/feed \"x\".xml"; }},
    };
    return changes;
}

TEST(Settings, WrittenTextReadsBackAsTheSameSettings) {
    // Gathers each change on top of the earlier ones, while s gets only its own. The third pass,
    // for example, tests the window alone and then volumes and window together, so sections that
    // disturb each other are found too.
    Settings all;
    for (const Change& c : changed_settings()) {
        Settings s;
        c.apply(s);
        c.apply(all);
        for (const auto& [name, settings] : {std::pair<std::string, const Settings*>{c.name, &s}, {"all", &all}}) {
            const std::string text = settings_to_json_text(*settings);
            Settings back;
            back.audio.master = 0.5f;  // must be overwritten
            std::string err;
            ASSERT_TRUE(parse_settings(text, back, err)) << name << ": " << err << "\n" << text;
            // The text goes into the message, so a failed comparison shows what was written.
            expect_same(back, *settings, name + "\n" + text);
            EXPECT_EQ(settings_to_json_text(back), text) << name;  // the same settings, the same text
        }
    }
}

TEST(Settings, WrittenTextHoldsOnlyWhatDiffersFromTheDefaults) {
    using nlohmann::json;
    // Parsed again so that layout and the order of entries do not matter to the comparisons.
    const json defaults = json::parse(settings_to_json_text(Settings{}));
    // operator[] on a const json must not be given a missing key. These lines therefore rely on
    // the binding sections being written even when nothing differs, as empty objects.
    EXPECT_EQ(defaults["keys"], json::object());
    EXPECT_EQ(defaults["gamepad"]["buttons"], json::object());
    EXPECT_EQ(defaults["gamepad"]["axes"], json::object());
    EXPECT_EQ(defaults["vehicles"], json::object());
    // The music volume is a float, and 0.8f widened to double is about 0.80000001192. It equals
    // 0.8 here only because the writer picks the short form that still reads back as the same
    // float.
    EXPECT_EQ(defaults["audio"], (json{{"master", 1}, {"music", 0.8}, {"effects", 1}}));
    EXPECT_EQ(defaults["keyboard_ramp"], (json{{"rise", 3}, {"fall", 3}}));
    // Width, height, fullscreen, vsync and pause_when_unfocused. The frame cap would be a sixth,
    // but it is left out while it is 0.
    EXPECT_EQ(defaults["window"].size(), 5u);

    Settings s;
    s.bindings.keys["Up"] = targets({"+Vertical"});  // as the default: not written
    s.bindings.keys["Down"] = {};
    // Simply leaving the key out of the file would bring its default back at the next load, so the
    // writer has to put down an empty list for it.
    s.bindings.keys.erase("W");  // a default taken away reads back as unbound
    s.bindings.keys["F5"] = targets({"Fire2"});
    s.bindings.kinds["helicopter"].keys.erase("Up");
    s.bindings.kinds["helicopter"].pad_axes["-lefty"] = targets({"+Vertical"});
    s.bindings.kinds["car"].pad_buttons["a"] = targets({"Space"});
    const std::string text = settings_to_json_text(s);
    const json j = json::parse(text);
    // In nlohmann's braces, a list made only of pairs that begin with a string becomes an object
    // and other lists become arrays. So {"Fire2"} means ["Fire2"], and an empty list has to be
    // spelled json::array(). "Up" is absent because it equals its default.
    EXPECT_EQ(j["keys"], (json{{"Down", json::array()}, {"F5", {"Fire2"}}, {"W", json::array()}})) << text;
    // Kinds without a difference are left out, and so are the unchanged tables within a kind: no
    // aeroplane or diver, no keys for the car. The helicopter's erased "Up" comes out as an empty
    // list, like "W" above.
    EXPECT_EQ(j["vehicles"], (json{{"helicopter", {{"keys", {{"Up", json::array()}}}, {"gamepad", {{"axes", {{"-lefty", {"+Vertical"}}}}}}}},
                                   {"car", {{"gamepad", {{"buttons", {{"a", {"Space"}}}}}}}}}))
        << text;
    // Written for a player to read: sections in the file's own order, one entry a line.
    EXPECT_LT(text.find("\"audio\""), text.find("\"window\""));
    // Parsing sorts the entries, so the order can only be seen in the text. "keys" and "gamepad"
    // occur again inside the vehicles, but find() gives the first place, which is the section at
    // the top level.
    EXPECT_LT(text.find("\"window\""), text.find("\"keys\""));
    EXPECT_LT(text.find("\"gamepad\""), text.find("\"vehicles\""));
    EXPECT_LT(text.find("\"vehicles\""), text.find("\"keyboard_ramp\""));
    // Four spaces in for an entry two levels deep, with its list of targets on the same line.
    EXPECT_NE(text.find("\n    \"F5\": [\"Fire2\"]"), std::string::npos) << text;
}

// Every file and folder under `dir`, with the files' contents.
std::map<std::string, std::string> tree(const std::string& dir) {
    // Keyed by relative path and sorted, so two trees compare equal whatever order the disk lists
    // them in. Folders get an entry of their own, so an empty one that was left behind shows up
    // too.
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        out[fs::relative(e.path(), dir).string()] = e.is_directory() ? "<folder>" : skyrun_test::read_text(e.path().string());
    return out;
}

TEST(Settings, SaveMakesTheFolderAndReplacesTheFileWhole) {
    const ScopedDir dir;
    // Neither config nor skyrun exists yet, so the save has to make both levels.
    const std::string path = dir.path + "/config/skyrun/settings.json";
    debug_log().clear();
    Settings first;
    first.audio.music = 0.25f;
    std::string err;
    ASSERT_TRUE(save_settings(first, path, err)) << err;
    EXPECT_EQ(skyrun_test::read_text(path), settings_to_json_text(first));

    Settings second;
    changed_settings().back().apply(second);
    second.window.width = 800;
    ASSERT_TRUE(save_settings(second, path, err)) << err;
    // The first file had music at 0.25 and the second leaves it at the default 0.8. The old value
    // coming through would mean the files were merged instead of replaced.
    expect_same(load_settings(path), second, "loaded");
    // Replaced in place: no temporary file left beside it, no .bad for a good old file.
    EXPECT_EQ(tree(dir.path), (std::map<std::string, std::string>{{"config", "<folder>"},
                                                                   {"config/skyrun", "<folder>"},
                                                                   {"config/skyrun/settings.json", settings_to_json_text(second)}}));
    // The log was cleared once at the start, so this covers both saves and the load.
    for (const LogEntry& e : debug_log().entries()) EXPECT_FALSE(e.error) << e.text;
}

TEST(Settings, SaveKeepsABadOldFileAsDotBad) {
    struct Case {
        const char* text;
        const char* fault;  // a part of the fault the line names
    };
    // A wrong value in good JSON, JSON that is cut short, and an empty file. The last is not valid
    // JSON either, so it is set aside like the others and not treated as missing.
    const Case cases[] = {
        {R"({"audio": {"master": 0.2, "music": 7}})", "audio.music: expected a number from 0 to 1"},
        {"{\"keys\": {\"W\": [\"+Vertical\"]", "malformed JSON"},
        {"", "malformed JSON"},
    };
    for (const Case& c : cases) {
        const char* bad = c.text;
        const ScopedDir dir;
        const std::string path = dir.path + "/settings.json";
        skyrun_test::write_text(path, bad);
        // Only one bad file is kept: the newer one must take the place of this one.
        skyrun_test::write_text(path + ".bad", "an older bad file");
        Settings old;
        std::string fault;
        // Run only for its error. The log line checked below has to quote this same text.
        ASSERT_FALSE(parse_settings(bad, old, fault));
        debug_log().clear();
        Settings s;
        s.audio.effects = 0.5f;
        std::string err;
        // The save has to parse the old file before replacing it, or it could neither tell a bad
        // file from a good one nor name the fault.
        ASSERT_TRUE(save_settings(s, path, err)) << err;
        // The bad file is kept byte for byte, so a player can still mend it and get the settings
        // back.
        EXPECT_EQ(tree(dir.path), (std::map<std::string, std::string>{{"settings.json", settings_to_json_text(s)},
                                                                       {"settings.json.bad", bad}}));
        const auto lines = debug_log().entries();
        ASSERT_EQ(lines.size(), 1u) << bad;
        EXPECT_TRUE(lines[0].error);
        EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
        EXPECT_EQ(lines[0].text, "settings: " + path + " had an error (" + fault + "); kept it as " + path + ".bad");
    }
}

TEST(Settings, FailedSaveLeavesEverythingAsItWas) {
    struct Case {
        const char* name;
        // Prepares the folder for the case. The snapshot is taken after it has run, so what it
        // writes counts as the old state.
        std::function<std::string(const std::string& dir)> setup;  // -> the path to save to
        std::function<void(Settings&)> change;
        bool small_file_limit;  // writes beyond a few bytes fail, as on a full disk
        std::string reason;     // a part of the error
    };
    // The old master volume of 0.1 differs from what the test tries to save, so an overwritten
    // file cannot pass for the old one.
    auto good_file = [](const std::string& dir) {
        Settings old;
        old.audio.master = 0.1f;
        skyrun_test::write_text(dir + "/settings.json", settings_to_json_text(old));
        return dir + "/settings.json";
    };
    // The first three fail on disk, the last three on the value itself: a volume of 2 is above the
    // limit of 1, a NaN has no form in JSON, and "boat" is no vehicle kind. Those must be refused
    // before the good old file is touched, as the next start would reject the new one.
    const Case cases[] = {
        {"folder under a file",
         [](const std::string& dir) {
             // A plain file where a folder is needed, so making the folders below it fails with
             // ENOTDIR.
             skyrun_test::write_text(dir + "/config", "not a folder");
             return dir + "/config/skyrun/settings.json";
         },
         {}, false, std::strerror(ENOTDIR)},
        {"write fails", good_file, {}, true, std::strerror(EFBIG)},
        {".bad cannot be replaced",
         [](const std::string& dir) {
             skyrun_test::write_text(dir + "/settings.json", "{broken");
             // A file cannot be renamed over a folder. With no way to set the broken file aside,
             // the save must stop, since going on would destroy it.
             fs::create_directories(dir + "/settings.json.bad");
             skyrun_test::write_text(dir + "/settings.json.bad/keep", "the player's");
             return dir + "/settings.json";
         },
         {}, false, "settings.json.bad"},
        {"value the next start would refuse", good_file, [](Settings& s) { s.audio.master = 2; }, false,
         "audio.master: expected a number from 0 to 1"},
        {"not a number", good_file, [](Settings& s) { s.bindings.ramp_rise = std::nanf(""); }, false,
         "keyboard_ramp.rise: expected a number"},
        {"unknown kind", good_file, [](Settings& s) { s.bindings.kinds["boat"].keys["W"] = targets({"Fire1"}); }, false,
         "unknown vehicle kind \"boat\""},
    };
    for (const Case& c : cases) {
        const ScopedDir dir;
        const std::string path = c.setup(dir.path);
        const auto before = tree(dir.path);
        Settings s;
        s.audio.music = 0.3f;
        // An empty std::function throws when it is called, and the cases that fail on disk have no
        // change to make.
        if (c.change) c.change(s);
        debug_log().clear();
        std::string err;
        bool saved = true;
        if (c.small_file_limit) {
            rlimit old_limit{};
            ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
            rlimit small = old_limit;
            // Only the soft limit is lowered. The hard limit stays, because without it a process
            // with no special rights could not raise the soft one again. Sixteen bytes is less
            // than the text to save, so the write is cut off part of the way.
            small.rlim_cur = 16;
            // SIGXFSZ would end the process by default. While it is ignored, a write past the
            // limit returns EFBIG, which is the reason this case expects.
            auto old_handler = std::signal(SIGXFSZ, SIG_IGN);  // so write() fails instead
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
            saved = save_settings(s, path, err);
            // The limit holds for every file the process writes, so it is lifted before any check
            // can print. The signal is restored after it, so no write can meet the limit with the
            // default action back in force.
            setrlimit(RLIMIT_FSIZE, &old_limit);
            std::signal(SIGXFSZ, old_handler);
        } else {
            saved = save_settings(s, path, err);
        }
        EXPECT_FALSE(saved) << c.name;
        // Whatever went wrong, the message must say which file could not be saved.
        EXPECT_NE(err.find(path), std::string::npos) << c.name << ": " << err;
        EXPECT_NE(err.find(c.reason), std::string::npos) << c.name << ": " << err;
        EXPECT_EQ(tree(dir.path), before) << c.name;  // old file as it was, no temporary file
        // The log must not say that a bad file was kept when the save did not go through.
        for (const LogEntry& e : debug_log().entries()) EXPECT_EQ(e.text.find("kept it as"), std::string::npos) << c.name;
    }
}

}  // namespace

// The prompts' device is kept as the player chose it, and a file that does not name one
// means the device in use.
TEST(Settings, ThePromptChoiceRoundTrips) {
    for (PromptChoice c : {PromptChoice::Auto, PromptChoice::Keyboard, PromptChoice::Gamepad}) {
        Settings s;
        s.prompts = c;
        const std::string text = settings_to_json_text(s);
        // Both sides are yes or no: the section must be in the text exactly when the choice is not
        // Auto. For Auto the text says nothing, and back gets it from the default.
        EXPECT_EQ(text.find("\"prompts\"") != std::string::npos, c != PromptChoice::Auto) << text;
        Settings back;
        std::string err;
        ASSERT_TRUE(parse_settings(text, back, err)) << err;
        EXPECT_EQ(back.prompts, c);
    }
    Settings s;
    std::string err;
    ASSERT_TRUE(parse_settings(R"({"prompts": "gamepad"})", s, err)) << err;
    EXPECT_EQ(s.prompts, PromptChoice::Gamepad);
}

TEST(Settings, TheFrameCapIsReadAndWrittenOnlyWhenThereIsOne) {
    for (int cap : kFrameCaps) {
        Settings s;
        std::string err;
        // The raw text stops before the number and "}}" closes it, so 60 gives {"window":
        // {"frame_cap": 60}}.
        ASSERT_TRUE(parse_settings(R"({"window": {"frame_cap": )" + std::to_string(cap) + "}}", s, err)) << err;
        EXPECT_EQ(s.window.frame_cap, cap);
        const std::string text = settings_to_json_text(s);
        // A cap of 0 is accepted from a file but not written, because it is what a missing entry
        // already means.
        EXPECT_EQ(text.find("\"frame_cap\"") != std::string::npos, cap != 0) << text;
    }
    Settings s;
    EXPECT_EQ(s.window.frame_cap, 0) << "no cap unless asked";
}

namespace settings_ghost {
namespace {

TEST(SettingsGhost, TheGhostsChoiceAndOpacityAreReadAndWrittenBackOnlyWhenNotTheDefault) {
    engine::Settings s;
    std::string err;
    ASSERT_TRUE(engine::parse_settings(R"({"ghost": {"show": "off", "opacity": 0.25}})", s, err)) << err;
    EXPECT_EQ(s.ghost.show, "off");
    EXPECT_FLOAT_EQ(s.ghost.opacity, 0.25f);
    // Starts at the defaults, "best" for show, so "off" can only have come from the written text.
    engine::Settings back;
    ASSERT_TRUE(engine::parse_settings(engine::settings_to_json_text(s), back, err)) << err;
    EXPECT_EQ(back.ghost.show, "off");
    EXPECT_FLOAT_EQ(back.ghost.opacity, 0.25f);
    // Searched without quotes, so neither the section nor any other mention of the word may appear
    // in the default text.
    EXPECT_EQ(engine::settings_to_json_text(engine::Settings{}).find("ghost"), std::string::npos);
    engine::Settings plain;
    ASSERT_TRUE(engine::parse_settings("{}", plain, err)) << err;
    EXPECT_EQ(plain.ghost.show, "best");
}

}  // namespace
}  // namespace settings_ghost
