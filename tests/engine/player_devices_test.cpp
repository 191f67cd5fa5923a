// A game controller through the player's devices with no window: the pad state the window
// would read from SDL, set by hand, into menus and into each vehicle's bindings.
#include <gtest/gtest.h>

#include "engine/input/player_devices.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_layout.h"
#include "support/engine_fixture.h"

using namespace engine;
using skyrun_test::EngineTest;

namespace {

// A menu of two buttons side by side with a back button, and a vehicle of `kind_type`.
std::string Scene(const std::string& kind_type, bool menu) {
    std::string s = R"({"objects": [)";
    s += R"({"name": "Vehicle", "components": [{"type": ")" + kind_type + R"("}]})";
    if (menu)
        s += R"(, {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
          {"name": "Panel", "components": [{"type": "RectTransform", "fields": {"anchor_min": [0, 0], "anchor_max": [1, 1], "size": [0, 0]}},
             {"type": "FocusGroup", "fields": {"first": ["Canvas/Panel/Left"], "back": "Canvas/Panel/Back"}}], "children": [
            {"name": "Left", "components": [{"type": "RectTransform", "fields": {"anchored_position": [-200, 0], "size": [150, 80]}},
               {"type": "Button"}]},
            {"name": "Right", "components": [{"type": "RectTransform", "fields": {"anchored_position": [200, 0], "size": [150, 80]}},
               {"type": "Button"}]},
            {"name": "Back", "components": [{"type": "RectTransform", "fields": {"anchored_position": [0, -250], "size": [150, 80]}},
               {"type": "Button"}]}]}]})";
    return s + "]}";
}

class PadTest : public EngineTest {
protected:
    void open(const std::string& kind_type, bool menu) {
        const std::string name = "S" + std::to_string(++scenes_);
        add_scene_json(name, Scene(kind_type, menu));
        load(name);
        devices();
        for (const char* b : {"Left", "Right", "Back"})
            if (GameObject* g = find(std::string("Canvas/Panel/") + b))
                g->get_component<Button>()->on_click.listeners.push_back([b] { log(std::string("clicked ") + b); });
        frame();
    }
    PlayerDevices& devices() { return player_devices(); }
    void pad(PadState s) {
        devices().set_pads({std::move(s)});
        frame();
    }
    std::string focused() {
        Component* c = devices().current_focus().focused();
        return c ? c->game_object().name : "(none)";
    }
    const Input& in() { return eng().input(); }
    int scenes_ = 0;
};

TEST_F(PadTest, TheDpadAndStickMoveFocusAPressesAndBGoesBack) {
    open("CarController", true);
    EXPECT_EQ(focused(), "Left");
    pad({{{"dpright", true}}, {}});
    EXPECT_EQ(devices().control_kind(), "car");
    EXPECT_EQ(focused(), "Right");
    pad({});
    // The stick flicked left moves once however long it is held, then again after a rest.
    pad({{}, {{"leftx", -0.9f}}});
    pad({{}, {{"leftx", -0.9f}}});
    EXPECT_EQ(focused(), "Left");
    pad({{}, {{"leftx", 0.9f}}});
    EXPECT_EQ(focused(), "Right");
    // While the menu is up the stick and d-pad steer nothing else.
    EXPECT_FLOAT_EQ(in().axis("Horizontal"), 0);
    pad({{{"a", true}}, {}});
    pad({});
    EXPECT_TRUE(logged("clicked Right"));
    pad({{{"b", true}}, {}});
    pad({});
    EXPECT_TRUE(logged("clicked Back"));
    EXPECT_EQ(count_logged("clicked Right"), 1) << "a held button presses once";
}

TEST_F(PadTest, EachVehicleReadsThePadThroughItsOwnTable) {
    const struct {
        const char* type;
        PadState state;
        const char* axis;       // expected axis value, or null
        float value;
        const char* button;     // expected held virtual button, or null
    } table[] = {
        {"AeroplaneUserControl4Axis", {{}, {{"leftx", 1.0f}}}, "Mouse X", 1, nullptr},   // sticks are direct
        {"AeroplaneUserControl4Axis", {{}, {{"lefty", 1.0f}}}, "Mouse Y", -1, nullptr},  // pulled back: nose up
        {"AeroplaneUserControl4Axis", {{{"rightshoulder", true}}, {}}, "Horizontal", 1, nullptr},
        {"AeroplaneUserControl4Axis", {{}, {{"righttrigger", 1.0f}}}, nullptr, 0, "Space"},
        {"AeroplaneUserControl4Axis", {{{"x", true}}, {}}, nullptr, 0, "Fire1"},
        {"HeliTouchController", {{}, {{"lefty", -0.8f}}}, nullptr, 0, "W"},      // pushed forward
        {"HeliTouchController", {{}, {{"leftx", 0.8f}}}, nullptr, 0, "D"},
        {"HeliTouchController", {{{"leftshoulder", true}}, {}}, nullptr, 0, "Q"},
        {"HeliTouchController", {{}, {{"lefttrigger", 1.0f}}}, nullptr, 0, "C"},
        {"CarController", {{}, {{"righttrigger", 0.6f}}}, "Vertical", 0.5f, nullptr},  // past the dead zone, stretched
        {"CarController", {{{"x", true}}, {}}, nullptr, 0, "Space"},
        {"CarController", {{}, {{"leftx", 0.15f}}}, "Horizontal", 0, nullptr},          // inside the dead zone
    };
    for (auto& row : table) {
        SCOPED_TRACE(row.type);
        open(row.type, false);
        pad(row.state);
        if (row.axis) {
            EXPECT_NEAR(in().axis(row.axis), row.value, 1e-4) << row.axis;
        }
        if (row.button) {
            EXPECT_TRUE(in().button(row.button)) << row.button;
        }
        // Let go: back to rest.
        pad({});
        if (row.axis) {
            EXPECT_FLOAT_EQ(in().axis(row.axis), 0);
        }
        if (row.button) {
            EXPECT_FALSE(in().button(row.button));
        }
    }
}

TEST_F(PadTest, AnOverlayTakesThePadAndBCloses) {
    int closes = 0;
    bool up = true;
    const KeyOverlay adverts = key_overlay();  // the house adverts' own, put back after
    set_key_overlay({[&] { return up; }, [&] { ++closes; }});
    open("CarController", true);
    pad({{{"b", true}, {"x", true}}, {{"righttrigger", 1.0f}}});
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(in().button("Space"));
    EXPECT_FLOAT_EQ(in().axis("Vertical"), 0);
    EXPECT_FALSE(logged("clicked Back"));
    up = false;
    pad({{{"x", true}}, {}});
    EXPECT_TRUE(in().button("Space"));
    set_key_overlay(adverts);
}

}  // namespace

// Prompts follow the last press of a device, not a stick resting off centre or the mouse
// hovering, unless the player fixed the device in Settings.
TEST_F(PadTest, TheDeviceInUseIsTheOneLastPressed) {
    open("CarController", false);
    EXPECT_EQ(devices().last_device(), PlayerDevice::Keyboard);
    pad({{}, {{"leftx", 0.3f}}});  // drift is no press
    EXPECT_EQ(devices().last_device(), PlayerDevice::Keyboard);
    pad({{}, {{"leftx", 0.8f}}});
    EXPECT_EQ(devices().last_device(), PlayerDevice::Gamepad);
    EXPECT_TRUE(devices().prompts_for_pad());
    pad({{}, {{"leftx", 0.9f}}});  // still held: no new press
    devices().pointer_move(0, {10, 10});
    EXPECT_EQ(devices().last_device(), PlayerDevice::Gamepad);
    devices().pointer_down(0, {10, 10});
    devices().pointer_up(0, {10, 10});
    EXPECT_EQ(devices().last_device(), PlayerDevice::Pointer);
    EXPECT_FALSE(devices().prompts_for_pad());
    pad({{{"a", true}}, {{"leftx", 0.9f}}});
    EXPECT_EQ(devices().last_device(), PlayerDevice::Gamepad);
    devices().key_down("W");
    EXPECT_EQ(devices().last_device(), PlayerDevice::Keyboard);
    devices().set_prompt_choice(PromptChoice::Gamepad);
    EXPECT_TRUE(devices().prompts_for_pad());
    devices().key_up("W");
}

namespace {

Bindings instant_keys() {
    Bindings b = default_bindings();
    b.ramp_rise = b.ramp_fall = 0;  // the keys' axes at once, to read them plainly
    return b;
}

// The player's feel bends the pad's sticks; the triggers keep their plain dead zone, so a
// pedal is never steeper than the player set a stick.
TEST_F(PadTest, SensitivityAndCurveShapeTheSticksOnly) {
    Bindings b = instant_keys();
    b.pad_dead_zone = 0.2f;
    b.pad_sensitivity = 2;
    b.pad_curve = 2;
    open("CarController", false);
    devices().set_bindings(b);
    pad({{}, {{"leftx", 0.6f}, {"righttrigger", 0.6f}}});
    // (0.6 - 0.2) / 0.8 = 0.5, squared 0.25, twice that.
    EXPECT_NEAR(in().axis("Horizontal"), 0.5f, 1e-5);
    EXPECT_NEAR(in().axis("Vertical"), 0.5f, 1e-5);
    pad({{}, {{"leftx", -0.9f}, {"righttrigger", 0.9f}}});
    EXPECT_NEAR(in().axis("Horizontal"), -1.0f, 1e-5);  // 0.766 doubled, kept to full
    EXPECT_NEAR(in().axis("Vertical"), 0.875f, 1e-5);
}

TEST_F(PadTest, InvertPitchTurnsAnAircraftsPitchRoundOnKeysAndPad) {
    struct Row {
        const char* type;
        bool invert;
        const char* key;    // held, or null
        PadState state;
        const char* axis;   // expected axis and value, or null
        float value;
        const char* held;   // expected held button, or null
        const char* not_held;
    };
    const Row rows[] = {
        {"AeroplaneUserControl4Axis", false, "W", {}, "Mouse Y", 1, nullptr, nullptr},
        {"AeroplaneUserControl4Axis", true, "W", {}, "Mouse Y", -1, nullptr, nullptr},
        {"AeroplaneUserControl4Axis", true, "Down", {}, "Mouse Y", 1, nullptr, nullptr},
        {"AeroplaneUserControl4Axis", true, nullptr, {{}, {{"lefty", -1.0f}}}, "Mouse Y", -1, nullptr, nullptr},
        {"AeroplaneUserControl4Axis", true, nullptr, {{{"dpdown", true}}, {}}, "Mouse Y", 1, nullptr, nullptr},
        {"AeroplaneUserControl4Axis", true, "A", {}, "Mouse X", -1, nullptr, nullptr},  // bank stays
        {"HeliTouchController", false, "W", {}, nullptr, 0, "W", "S"},
        {"HeliTouchController", true, "W", {}, nullptr, 0, "S", "W"},
        {"HeliTouchController", true, "Up", {}, nullptr, 0, "S", "W"},
        {"HeliTouchController", true, nullptr, {{}, {{"lefty", -0.8f}}}, nullptr, 0, "S", "W"},
        {"HeliTouchController", true, "D", {}, nullptr, 0, "D", "S"},  // lean stays
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.type) + (r.invert ? " inverted " : " ") + (r.key ? r.key : "pad"));
        open(r.type, false);
        Bindings b = instant_keys();
        b.kinds[r.type[0] == 'A' ? "aeroplane" : "helicopter"].invert_pitch = r.invert;
        devices().set_bindings(b);
        if (r.key) devices().key_down(r.key);
        pad(r.state);
        if (r.axis) {
            EXPECT_NEAR(in().axis(r.axis), r.value, 1e-5) << r.axis;
        }
        if (r.held) {
            EXPECT_TRUE(in().button(r.held)) << r.held;
        }
        if (r.not_held) {
            EXPECT_FALSE(in().button(r.not_held)) << r.not_held;
        }
        if (r.key) devices().key_up(r.key);
        pad({});
    }
}

TEST_F(PadTest, ACapturedPadInputGoesToTheCaptureAloneUntilLetGo) {
    open("CarController", true);
    std::vector<std::string> got;
    devices().capture_next_pad([&](const std::string& in) { got.push_back(in); });
    pad({{}, {{"righty", -0.3f}}});  // drift is no answer
    EXPECT_TRUE(got.empty());
    pad({{}, {{"righty", -0.8f}}});
    EXPECT_EQ(got, std::vector<std::string>{"-righty"});
    EXPECT_FALSE(devices().capturing_pad());
    // A button taken so presses nothing in the menu, nor while it stays held.
    devices().capture_next_pad([&](const std::string& in) { got.push_back(in); });
    pad({{{"a", true}}, {}});
    EXPECT_EQ(got.back(), "a");
    pad({{{"a", true}}, {}});
    EXPECT_FALSE(logged("clicked Left"));
    pad({});
    pad({{{"a", true}}, {}});  // pressed again, it is the menu's
    EXPECT_TRUE(logged("clicked Left"));
    // A trigger, by its half; the car's own pedal does not move while it is taken.
    devices().capture_next_pad([&](const std::string& in) { got.push_back(in); });
    pad({{}, {{"lefttrigger", 1.0f}}});
    EXPECT_EQ(got.back(), "+lefttrigger");
    EXPECT_FLOAT_EQ(in().axis("Vertical"), 0);
}

// With self-levelling on and nothing on the roll axis, the keyboard pushes it against the
// bank the aeroplane reports; a held bank key, a pad stick, the option off or the autopilot
// flying leave it alone.
TEST_F(PadTest, SelfLevellingPushesTheRollAxisAgainstTheBank) {
    const float full = 80 * kDeg2Rad;
    struct Row {
        bool on, assists;
        const char* key;
        PadState state;
        float expected;
    };
    const Row rows[] = {
        {true, true, nullptr, {}, -1.5f * 0.4f / full},  // half again the released stick's own
        {false, true, nullptr, {}, 0},
        {true, false, nullptr, {}, 0},                              // the autopilot flies
        {true, true, "D", {}, 1},                                  // the player banks
        {true, true, nullptr, {{}, {{"leftx", -0.5f}}}, -0.375f},   // the stick banks
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.on ? "on" : "off") + (r.assists ? "" : ", no assists") + (r.key ? r.key : ""));
        open("AeroplaneUserControl4Axis", false);
        Bindings b = instant_keys();
        b.kinds["aeroplane"].self_level = r.on;
        devices().set_bindings(b);
        devices().set_assists(r.assists);
        if (r.key) devices().key_down(r.key);
        devices().report_bank(0.4f, full);
        pad(r.state);
        EXPECT_NEAR(in().axis("Mouse X"), r.expected, 1e-5);
        if (r.key) devices().key_up(r.key);
        pad({});
    }
    // A bank no longer told (the aeroplane gone) is not levelled.
    Bindings b = instant_keys();
    b.kinds["aeroplane"].self_level = true;
    devices().set_bindings(b);
    devices().set_assists(true);
    devices().report_bank(0.4f, full);
    frame();
    EXPECT_LT(in().axis("Mouse X"), 0);
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_FLOAT_EQ(in().axis("Mouse X"), 0);
}

// The pad's feel is the pad's: the on-screen stick, held by a pointer, reads the same whatever
// the sensitivity and curve.
TEST_F(PadTest, TheOnScreenStickTakesNoneOfThePadsFeel) {
    add_scene_json("Touch", R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Stick", "components": [
          {"type": "RectTransform", "fields": {"anchored_position": [0, 0], "size": [200, 200]}},
          {"type": "OnScreenStick", "fields": {"horizontal_axis": "Mouse X", "dead_zone": 0}}]}]}]})");
    load("Touch");
    const auto insets = set_ui_safe_insets(nullptr);
    // A first press only brings the hidden on-screen controls back.
    devices().pointer_down(1, {100, 100});
    frame();
    devices().pointer_up(1, {100, 100});
    frame();
    float read[2] = {0, 0};
    for (int keen = 0; keen < 2; ++keen) {
        Bindings b = default_bindings();
        if (keen) b.pad_sensitivity = 3, b.pad_curve = 3, b.pad_dead_zone = 0.6f;
        devices().set_bindings(b);
        devices().pointer_down(1, {640 + 50, 360});  // half way right of the stick's centre
        frame();
        read[keen] = in().axis("Mouse X");
        devices().pointer_up(1, {640 + 50, 360});
        frame();
    }
    set_ui_safe_insets(insets);
    EXPECT_NEAR(read[0], 0.5f, 0.02f);
    EXPECT_EQ(read[1], read[0]);
}

}  // namespace
