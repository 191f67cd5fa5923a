// The "Paused" screen of a window that lost the player's focus says "Click or press any key
// to resume", and does as it says: the focus coming back leaves the game paused, and the
// first key, click or pad button resumes it without doing anything else.
#include <gtest/gtest.h>

#include <functional>

#include "engine/input/input.h"
#include "engine/input/player_devices.h"
#include "engine/ui/ui.h"
#include "support/engine_fixture.h"

using namespace engine;
using skyrun_test::EngineTest;

namespace {

// A button over the whole window, which logs its clicks.
const char* kScene = R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Everywhere", "components": [
        {"type": "RectTransform", "fields": {"anchor_min": [0, 0], "anchor_max": [1, 1], "size": [0, 0]}},
        {"type": "Image"}, {"type": "Button"}]}]}]})";

class FocusResume : public EngineTest {
protected:
    void SetUp() override {
        add_scene_json("S", kScene);
        load("S");
        obj("Canvas/Everywhere").get_component<Button>()->on_click.listeners.push_back([] { log("clicked"); });
        eng().set_time_scale(0.5);
        frame();
    }
    PlayerDevices& devices() { return player_devices(); }
};

TEST_F(FocusResume, BackInFocusItWaitsAndTheFirstPressOnlyResumes) {
    struct Press {
        const char* what;
        std::function<void(PlayerDevices&)> down, up;
    };
    const Press presses[] = {
        {"a key", [](PlayerDevices& d) { d.key_down("Space"); }, [](PlayerDevices& d) { d.key_up("Space"); }},
        {"a click", [](PlayerDevices& d) { d.pointer_down(1, {640, 360}); },
         [](PlayerDevices& d) { d.pointer_up(1, {640, 360}); }},
        {"a pad button", [](PlayerDevices& d) {
             PadState p;
             p.buttons["a"] = true;
             d.set_pads({p});
         },
         [](PlayerDevices& d) { d.set_pads({PadState{}}); }},
    };
    for (const Press& p : presses) {
        clear_log();
        devices().focus_lost(true);
        frame();
        ASSERT_TRUE(devices().paused_by_focus()) << p.what;
        EXPECT_EQ(eng().time().scale, 0) << p.what;
        devices().focus_regained();
        frames(30);
        EXPECT_TRUE(devices().paused_by_focus()) << p.what << ": the focus alone does not resume";
        EXPECT_TRUE(devices().waiting_to_resume()) << p.what;
        EXPECT_EQ(eng().time().scale, 0) << p.what;

        p.down(devices());
        frame();
        EXPECT_FALSE(devices().paused_by_focus()) << p.what;
        EXPECT_EQ(eng().time().scale, 0.5) << p.what << ": as it was before the pause";
        EXPECT_FALSE(eng().input().key(KeyCode::Space)) << p.what << ": the press reached nothing";
        EXPECT_FALSE(eng().input().button("Space")) << p.what;
        p.up(devices());
        frame();
        EXPECT_FALSE(logged("clicked")) << p.what;
        EXPECT_FALSE(eng().input().key_up(KeyCode::Space)) << p.what;
    }
    // Unpaused, the same presses play as ever.
    devices().key_down("Space");
    frame();
    EXPECT_TRUE(eng().input().key(KeyCode::Space));
    devices().key_up("Space");
    devices().pointer_down(1, {640, 360});
    frame();
    devices().pointer_up(1, {640, 360});
    frame();
    EXPECT_TRUE(logged("clicked"));
}

TEST_F(FocusResume, PressesWhileTheFocusIsStillAwayWaitForItToComeBack) {
    devices().focus_lost(true);
    frame();
    devices().focus_regained();
    devices().focus_lost(true);  // away again before anything was pressed
    devices().pointer_down(1, {640, 360});
    frame();
    EXPECT_TRUE(devices().paused_by_focus());
    devices().focus_regained();
    devices().key_down("W");
    frame();
    EXPECT_FALSE(devices().paused_by_focus());
    EXPECT_FALSE(eng().input().key(KeyCode::W));
}

}  // namespace
