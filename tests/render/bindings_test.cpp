/*
 * Checks the default input bindings and the mixer that turns device pushes into input state. The
 * bindings tests look up keys, pad axes and pad buttons and compare their targets as text, so a
 * failure prints names such as "+Vertical". The mixer tests then follow one path: pushes are added
 * to an InputMixer, commit writes them to an Input, and the Input is read back. Pushes count for a
 * single commit, so a control that is still held must be added again before the next one.
 */
#include <gtest/gtest.h>

#include "engine/graphics/bindings.h"
#include "engine/input/input.h"

using namespace engine;
using Device = InputMixer::Device;

namespace {

// A null list gives an empty result, so a key with no entry and a key bound to nothing compare the
// same; the Space row passes either way.
std::vector<std::string> texts(const std::vector<BindingTarget>* list) {
    std::vector<std::string> out;
    if (list)
        for (auto& t : *list) out.push_back(binding_target_text(t));
    return out;
}

TEST(Bindings, DefaultKeyboardTable) {
    using V = std::vector<std::string>;
    const struct {
        const char* key;
        V targets;
    } table[] = {
        {"Up", {"+Vertical", "+Mouse Y"}},   {"Down", {"-Vertical", "-Mouse Y"}},
        {"Left", {"-Horizontal", "-Mouse X"}}, {"Right", {"+Horizontal", "+Mouse X"}},
        {"W", {"+Vertical"}},                {"S", {"-Vertical"}},
        {"A", {"-Horizontal"}},              {"D", {"+Horizontal"}},
        {"Left Ctrl", {"Fire1"}},            {"Right Ctrl", {"Fire1"}},
        {"Space", {}},                        // Space is only its own key
    };
    const Bindings b = default_bindings();
    for (auto& row : table) EXPECT_EQ(texts(b.key(row.key)), row.targets) << row.key;
    // Keys are found whatever their case.
    EXPECT_EQ(texts(b.key("left ctrl")), V{"Fire1"});
}

TEST(Bindings, DefaultGamepadTable) {
    const Bindings b = default_bindings();
    using V = std::vector<std::string>;
    EXPECT_EQ(texts(&b.pad_axes.at("leftx")), (V{"+Horizontal", "+Mouse X"}));
    // SDL counts a stick's downward travel as positive, hence the minus: pushing up gives a
    // negative reading, which the sign turns into a positive Vertical.
    EXPECT_EQ(texts(&b.pad_axes.at("lefty")), (V{"-Vertical", "-Mouse Y"}));
    EXPECT_EQ(texts(&b.pad_axes.at("rightx")), V{"+Mouse X"});
    EXPECT_EQ(texts(&b.pad_axes.at("righty")), V{"-Mouse Y"});
    EXPECT_EQ(texts(&b.pad_buttons.at("a")), V{"Fire1"});
    // One pad button can drive an axis and hold a named button at once.
    EXPECT_EQ(texts(&b.pad_buttons.at("dpup")), (V{"+Vertical", "UpArrow"}));
    EXPECT_EQ(texts(&b.pad_buttons.at("start")), V{"Escape"});
    // Every name in the tables is one SDL knows.
    for (auto& [k, v] : b.keys) EXPECT_TRUE(is_known_key_name(k)) << k;
    for (auto& [k, v] : b.pad_buttons)
        EXPECT_NE(std::find(known_pad_buttons().begin(), known_pad_buttons().end(), k), known_pad_buttons().end()) << k;
    for (auto& [k, v] : b.pad_axes)
        EXPECT_NE(std::find(known_pad_axes().begin(), known_pad_axes().end(), k), known_pad_axes().end()) << k;
}

TEST(Bindings, KeysMapToTheGamesOwnKeyCodes) {
    const struct {
        const char* sdl_name;
        std::optional<KeyCode> code;
    } table[] = {
        {"Space", KeyCode::Space},          {"C", KeyCode::C},           {"w", KeyCode::W},
        {"7", KeyCode::Alpha7},             {"0", KeyCode::Alpha0},      {"Up", KeyCode::UpArrow},
        {"Left", KeyCode::LeftArrow},       {"Left Ctrl", KeyCode::LeftControl},
        {"Right Shift", KeyCode::RightShift}, {"Escape", KeyCode::Escape}, {"Return", KeyCode::Return},
        {"F11", KeyCode::F11},              {"F1", KeyCode::F1},         {"Keypad 8", std::nullopt},
        {"Home", std::nullopt},             {"Hyper", std::nullopt},
    };
    // "w" finds KeyCode::W, so case doesn't matter here either. Names without a game key code,
    // such as "Home", must give nullopt and not a neighbouring code.
    for (auto& row : table) EXPECT_EQ(key_code_for_key_name(row.sdl_name), row.code) << row.sdl_name;
}

TEST(Bindings, TargetsParseAndPrint) {
    // A leading sign makes the target an axis with scale 1 or -1; a bare name is a button with
    // scale 1.
    EXPECT_EQ(parse_binding_target("+Mouse X"), (BindingTarget{BindingTarget::Kind::Axis, "Mouse X", 1}));
    EXPECT_EQ(parse_binding_target("-Vertical"), (BindingTarget{BindingTarget::Kind::Axis, "Vertical", -1}));
    EXPECT_EQ(parse_binding_target("Alpha7"), (BindingTarget{BindingTarget::Kind::Button, "Alpha7", 1}));
    EXPECT_FALSE(parse_binding_target(""));
    // A sign with no axis name after it is no target, just like empty text.
    EXPECT_FALSE(parse_binding_target("-"));
    EXPECT_EQ(binding_target_text(*parse_binding_target("-Mouse Y")), "-Mouse Y");
}

TEST(InputMixer, PushesWithinADeviceAddUpAndTheStrongestDeviceWins) {
    Input in;
    InputMixer m;
    m.add_axis(Device::Keyboard, "Horizontal", -1);
    m.add_axis(Device::Keyboard, "Horizontal", 1);  // left and right together cancel
    m.add_axis(Device::Gamepad, "Vertical", 0.4f);
    m.add_axis(Device::Touch, "Vertical", -0.7f);
    m.add_axis(Device::Keyboard, "Mouse X", 1);
    m.add_axis(Device::Keyboard, "Mouse X", 1);     // two keys the same way still read 1
    m.commit(in);
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 0);
    // The push of greater size wins with its sign kept: 0.7 beats 0.4, so the result is -0.7, not
    // the sum -0.3.
    EXPECT_FLOAT_EQ(in.axis("Vertical"), -0.7f);
    EXPECT_FLOAT_EQ(in.axis("Mouse X"), 1);
}

TEST(InputMixer, OnlyChangesAreWrittenSoOtherSourcesStand) {
    Input in;
    InputMixer m;
    in.set_axis("Vertical", 0.5f);  // the headless script, say
    in.set_button("Fire1", true);
    m.commit(in);                   // no device touches them
    EXPECT_FLOAT_EQ(in.axis("Vertical"), 0.5f);
    EXPECT_TRUE(in.button("Fire1"));

    m.add_axis(Device::Keyboard, "Vertical", 1);
    m.commit(in);
    EXPECT_FLOAT_EQ(in.axis("Vertical"), 1);
    // Let go: back to rest once; a later write by someone else then stands.
    m.commit(in);
    EXPECT_FLOAT_EQ(in.axis("Vertical"), 0);
    in.set_axis("Vertical", 0.25f);
    // The commit before this one already put the axis back to rest, so the mixer has no change to
    // write and 0.25 stays.
    m.commit(in);
    EXPECT_FLOAT_EQ(in.axis("Vertical"), 0.25f);
}

TEST(InputMixer, ButtonsGoDownAndUpOnTheirFrames) {
    Input in;
    InputMixer m;
    // The frame begins before the commit, so the press edge that commit makes belongs to this
    // frame and can be read after it.
    in.begin_frame();
    m.add(Device::Keyboard, *parse_binding_target("Fire1"));
    m.add_button("Space");
    m.commit(in);
    EXPECT_TRUE(in.button("Fire1"));
    EXPECT_TRUE(in.button_down("Fire1"));
    // A button named after a key holds the key too.
    EXPECT_TRUE(in.key(KeyCode::Space));
    EXPECT_TRUE(in.key_down(KeyCode::Space));

    in.begin_frame();
    // Fire1 came through a binding target last frame and comes by name now; it is the same button,
    // so it stays held with no second down edge.
    m.add_button("Fire1");
    m.add_button("Space");
    m.commit(in);
    EXPECT_TRUE(in.button("Fire1"));
    EXPECT_FALSE(in.button_down("Fire1"));

    in.begin_frame();
    // Nothing was added this frame, and that absence is what releases both buttons.
    m.commit(in);
    EXPECT_FALSE(in.button("Fire1"));
    EXPECT_TRUE(in.button_up("Fire1"));
    EXPECT_TRUE(in.key_up(KeyCode::Space));
}

TEST(InputMixer, AxisTargetsTakeTheirSignAndButtonsNeedAPush) {
    Input in;
    InputMixer m;
    // The push is multiplied by the target's scale: 0.6 times -1 reads as -0.6.
    m.add(Device::Gamepad, *parse_binding_target("-Vertical"), 0.6f);
    // A binding target with a push of zero must not press its button, so a pad control at rest
    // doesn't fire.
    m.add(Device::Gamepad, *parse_binding_target("Fire1"), 0.0f);
    m.commit(in);
    EXPECT_FLOAT_EQ(in.axis("Vertical"), -0.6f);
    EXPECT_FALSE(in.button("Fire1"));
}

}  // namespace
