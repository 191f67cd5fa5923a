// A game controller through the player's devices with no window: the pad state the window
// would read from SDL, set by hand, into menus and into each vehicle's bindings.
#include <gtest/gtest.h>

#include "engine/input/player_devices.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"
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
