// The on-screen controls are for the mouse and fingers: hidden (not drawn, not hit) after a
// key or pad press, back on the next press of a pointer, which itself moves nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/input/on_screen_controls.h"
#include "engine/input/player_devices.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_items.h"
#include "support/engine_fixture.h"

using namespace engine;
using skyrun_test::EngineTest;

namespace {

// On a 1280 x 720 canvas: a stick left of centre, a lever (its value moved by Space / C as
// well) right of centre, and a plain button marked as an on-screen control at the top.
const char* kScene = R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
  {"name": "Stick", "components": [{"type": "RectTransform", "fields": {"anchored_position": [-300, 0], "size": [200, 200]}},
     {"type": "OnScreenStick", "fields": {"horizontal_axis": "Horizontal", "vertical_axis": ""}}]},
  {"name": "Lever", "components": [{"type": "RectTransform", "fields": {"anchored_position": [300, 0], "size": [80, 300]}},
     {"type": "Image"}, {"type": "Scrollbar", "fields": {"value": 0.5, "size": 0.2}}, {"type": "BarKeys"},
     {"type": "TouchControl"}], "children": [
    {"name": "Label", "components": [{"type": "RectTransform", "fields": {"size": [80, 30]}}, {"type": "Text", "fields": {"text": "LEVER"}}]}]},
  {"name": "Up", "components": [{"type": "RectTransform", "fields": {"anchored_position": [0, 250], "size": [120, 100]}},
     {"type": "Image"}, {"type": "Button"}, {"type": "TouchControl"}]},
  {"name": "Score", "components": [{"type": "RectTransform", "fields": {"anchored_position": [0, -250], "size": [200, 60]}},
     {"type": "Text", "fields": {"text": "0"}}]}]}]})";

// Window pixels of the canvas point (x, y) on 1280 x 720 (y grows downwards).
vec2 at(float x, float y) { return {640 + x, 360 - y}; }

class TouchControlsTest : public EngineTest {
protected:
    void SetUp() override {
        add_scene_json("S", kScene);
        load("S");
        devices();
        frame();
    }
    PlayerDevices& devices() { return player_devices(); }
    bool drawn(const std::string& name) {
        const auto items = collect_ui_items({1280, 720});
        return std::any_of(items.begin(), items.end(), [&](const UiItem& i) { return i.object->name == name; });
    }
    float lever() { return obj("Canvas/Lever").get_component<Scrollbar>()->value(); }
    void tap_key(const char* k) {
        devices().key_down(k);
        frame();
        devices().key_up(k);
        frame();
    }
};

TEST_F(TouchControlsTest, HiddenUntilAPointerPressesAndThatPressMovesNothing) {
    // Nothing pressed yet: a desktop player starts on the keyboard.
    EXPECT_FALSE(devices().touch_controls_shown());
    for (const char* n : {"Stick", "Lever", "Label", "Up"}) EXPECT_FALSE(drawn(n)) << n;
    EXPECT_TRUE(drawn("Score"));

    int presses = 0;
    obj("Canvas/Up").get_component<Button>()->on_press.listeners.push_back([&] { ++presses; });
    // A press right on a hidden control brings them back and moves nothing; a key hides
    // them again for the next one.
    devices().pointer_down(0, at(-220, 0));
    frame();
    EXPECT_TRUE(devices().touch_controls_shown());
    EXPECT_FALSE(obj("Canvas/Stick").get_component<OnScreenStick>()->held());
    EXPECT_EQ(eng().input().axis("Horizontal"), 0);
    devices().pointer_up(0, at(-220, 0));
    tap_key("W");
    devices().pointer_down(1, at(300, 140));
    devices().pointer_up(1, at(300, 140));
    EXPECT_FLOAT_EQ(lever(), 0.5f);
    tap_key("W");
    devices().pointer_down(1, at(0, 250));
    devices().pointer_up(1, at(0, 250));
    EXPECT_EQ(presses, 0);
    frame();
    for (const char* n : {"Stick", "Lever", "Label", "Up"}) EXPECT_TRUE(drawn(n)) << n;

    // Shown, the same presses take: the stick pushes, the button presses, the lever moves.
    devices().pointer_down(0, at(-220, 0));
    frame();
    EXPECT_GT(eng().input().axis("Horizontal"), 0.7f);
    devices().pointer_down(1, at(0, 250));
    devices().pointer_up(1, at(0, 250));
    EXPECT_EQ(presses, 1);
    devices().pointer_down(2, at(300, 140));
    devices().pointer_up(2, at(300, 140));
    EXPECT_GT(lever(), 0.9f);

    // A key hides them at once: not drawn, and what fingers still hold there lets go.
    int releases = 0;
    obj("Canvas/Up").get_component<Button>()->on_release.listeners.push_back([&] { ++releases; });
    devices().pointer_down(3, at(0, 250));
    ASSERT_EQ(presses, 2);
    devices().key_down("W");
    frame();
    EXPECT_FALSE(devices().touch_controls_shown());
    EXPECT_FALSE(drawn("Stick"));
    EXPECT_EQ(eng().input().axis("Horizontal"), 0);
    EXPECT_FALSE(obj("Canvas/Stick").get_component<OnScreenStick>()->held());
    EXPECT_EQ(releases, 1);
    devices().key_up("W");
    devices().pointer_up(0, at(-220, 0));
    devices().pointer_up(3, at(0, 250));
    EXPECT_EQ(releases, 1) << "let go once, with no click";
}

// Hidden, the lever is still the throttle's state: the keys move it as before, so hiding
// changes nothing in play.
TEST_F(TouchControlsTest, KeysMoveTheHiddenLeverItself) {
    ASSERT_FALSE(drawn("Lever"));
    devices().key_down("Space");
    run(0.5);
    devices().key_up("Space");
    frame();
    EXPECT_NEAR(lever(), 0.75f, 0.02f);
    EXPECT_FALSE(drawn("Lever"));
}

TEST_F(TouchControlsTest, APadPressHidesThemAsAKeyDoes) {
    devices().pointer_down(0, at(0, -250));
    devices().pointer_up(0, at(0, -250));
    frame();
    ASSERT_TRUE(drawn("Stick"));
    devices().set_pads({{{}, {{"leftx", 0.3f}}}});  // a resting stick is no press
    frame();
    EXPECT_TRUE(drawn("Stick"));
    devices().set_pads({{{{"a", true}}, {}}});
    frame();
    EXPECT_FALSE(drawn("Stick"));
    tap_key("Escape");
    EXPECT_FALSE(drawn("Stick"));
}

}  // namespace
