// Prompts are made from the live bindings and the device in use: a rebinding or a pad in the
// hand changes what they name.
#include <gtest/gtest.h>

#include "engine/input/player_devices.h"
#include "engine/input/prompts.h"
#include "engine/ui/text.h"
#include "support/engine_fixture.h"

using namespace engine;
using skyrun_test::EngineTest;

namespace {

struct PromptCase {
    const char* kind;
    const char* target;
    bool pad;
    const char* shown;
};

TEST(Prompts, NameWhatTheDefaultBindingsDrive) {
    const Bindings b = default_bindings();
    const PromptCase cases[] = {
        {"aeroplane", "+Mouse Y", false, "W / Up"},
        {"aeroplane", "-Mouse X", false, "A / Left"},
        {"aeroplane", "-Horizontal", false, "Q"},
        {"aeroplane", "Space", false, "Space"},     // the key's own virtual key
        {"aeroplane", "Fire1", false, "Ctrl"},      // both Ctrl keys: one name
        {"helicopter", "W", false, "W / Up"},
        {"car", "-Horizontal", false, "A / Left"},
        {"aeroplane", "+Mouse Y", true, "LS up / RS up / D-pad up"},  // the right stick too
        {"aeroplane", "Space", true, "RT"},
        {"aeroplane", "-Horizontal", true, "LB"},
        {"aeroplane", "Fire1", true, "X"},
        {"helicopter", "W", true, "LS up / D-pad up"},  // a stick's half holding a key
        {"car", "+Vertical", true, "LS up / RT / D-pad up"},
        {"car", "Space", true, "X"},
        {"aeroplane", "Nothing", false, "(unbound)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(prompt_for(b, c.kind, c.target, c.pad), c.shown) << c.kind << " " << c.target << " pad " << c.pad;
}

TEST(Prompts, FollowARebinding) {
    Bindings b = default_bindings();
    // Yaw left moved to Z for the aeroplane, as the Settings screen moves it.
    b.kinds["aeroplane"].keys["Z"] = {*parse_binding_target("-Horizontal")};
    b.kinds["aeroplane"].keys["Q"] = {};
    EXPECT_EQ(prompt_for(b, "aeroplane", "-Horizontal", false), "Z");
    EXPECT_EQ(prompt_for(b, "car", "-Horizontal", false), "A / Left");  // other kinds keep theirs
    // A second key for pitch down, and the throttle's own key taken off Space.
    b.kinds["aeroplane"].keys["I"] = {*parse_binding_target("-Mouse Y")};
    b.kinds["aeroplane"].keys["Space"] = {};
    b.kinds["aeroplane"].keys["T"] = {*parse_binding_target("Space")};
    EXPECT_EQ(prompt_for(b, "aeroplane", "-Mouse Y", false), "I / S / Down");
    EXPECT_EQ(prompt_for(b, "aeroplane", "Space", false), "T");
    b.kinds["aeroplane"].pad_buttons["a"] = {*parse_binding_target("Space")};
    EXPECT_EQ(prompt_for(b, "aeroplane", "Space", true), "RT / A");
}

TEST(Prompts, TokensInATextAreReplaced) {
    const Bindings b = default_bindings();
    EXPECT_EQ(resolve_prompts("Hold {Space}, turn with {aeroplane:-Horizontal} / {aeroplane:+Horizontal}", b,
                              "aeroplane", false),
              "Hold Space, turn with Q / E");
    // A bare token means the kind given; a kind prefix overrides it.
    EXPECT_EQ(resolve_prompts("{-Horizontal} {aeroplane:-Horizontal}", b, "car", false), "A / Left Q");
    EXPECT_EQ(resolve_prompts("{} {+} {Space", b, "car", false), "{} {+} {Space");
    EXPECT_EQ(resolve_prompts("no tokens", b, "", true), "no tokens");
}

// The two ways of one control read as pairs of keys, or a pad's stick by its name alone.
TEST(Prompts, PairsNameBothWaysOfAControl) {
    Bindings b = default_bindings();
    struct Pair {
        const char* kind;
        const char* a;
        const char* z;
        bool pad;
        const char* shown;
    };
    const Pair defaults[] = {
        {"aeroplane", "+Mouse Y", "-Mouse Y", false, "W / S or Up / Down"},
        {"aeroplane", "-Horizontal", "+Horizontal", false, "Q / E"},
        {"aeroplane", "Space", "C", false, "Space / C"},
        {"aeroplane", "+Mouse Y", "-Mouse Y", true, "LS or RS or D-pad"},
        {"aeroplane", "-Horizontal", "+Horizontal", true, "LB / RB"},
        {"aeroplane", "Space", "C", true, "RT / LT"},
        {"helicopter", "W", "S", true, "LS or D-pad"},
        {"car", "+Vertical", "-Vertical", true, "LS or D-pad or RT / LT"},
    };
    for (const auto& c : defaults)
        EXPECT_EQ(prompt_for_pair(b, c.kind, c.a, c.z, c.pad), c.shown) << c.kind << " " << c.a << "|" << c.z;
    // Pitch down on I alone: the ways no longer pair up, so each is listed apart.
    b.kinds["aeroplane"].keys["I"] = {*parse_binding_target("+Mouse Y")};
    b.kinds["aeroplane"].keys["W"] = {};
    b.kinds["aeroplane"].keys["Up"] = {};
    EXPECT_EQ(prompt_for_pair(b, "aeroplane", "+Mouse Y", "-Mouse Y", false), "I / S, Down");
    EXPECT_EQ(resolve_prompts("pitch {aeroplane:+Mouse Y|-Mouse Y}, {|C}", b, "", false), "pitch I / S, Down, {|C}");
}

class PromptTextTest : public EngineTest {
protected:
    void SetUp() override {
        add_scene_json("S", R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
          {"name": "Tip", "components": [{"type": "RectTransform"}, {"type": "Text"},
             {"type": "PromptText", "fields": {"text": "Rudder {-Horizontal}", "pointer_text": "Rudder strip, bottom centre",
                                               "kind": "aeroplane"}}]}]}]})");
        load("S");
        player_devices();
        frame();
    }
    PlayerDevices& devices() { return player_devices(); }
};

TEST_F(PromptTextTest, ReMadeForTheBindingsAndTheDeviceInUse) {
    EXPECT_EQ(label("Canvas/Tip"), "Rudder Q");
    Bindings b = devices().bindings();
    b.kinds["aeroplane"].keys["Z"] = {*parse_binding_target("-Horizontal")};
    b.kinds["aeroplane"].keys["Q"] = {};
    devices().set_bindings(b);
    frame();
    EXPECT_EQ(label("Canvas/Tip"), "Rudder Z");

    devices().set_pads({{{{"a", true}}, {}}});
    frame();
    EXPECT_EQ(label("Canvas/Tip"), "Rudder LB");
    devices().set_pads({});
    devices().pointer_down(0, {5, 5});
    devices().pointer_up(0, {5, 5});
    frame();
    EXPECT_EQ(label("Canvas/Tip"), "Rudder strip, bottom centre");

    // Fixed in Settings, the prompts name that device whatever was pressed last.
    devices().set_prompt_choice(PromptChoice::Gamepad);
    frame();
    EXPECT_EQ(label("Canvas/Tip"), "Rudder LB");
    devices().set_prompt_choice(PromptChoice::Keyboard);
    devices().set_pads({{{{"a", true}}, {}}});
    frame();
    EXPECT_EQ(label("Canvas/Tip"), "Rudder Z");
}

}  // namespace
