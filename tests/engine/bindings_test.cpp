/*
 * Follows player input from the name of a key or pad control to the value the game reads. The
 * default bindings map a name, under a vehicle kind or the empty kind, to a list of targets, and a
 * target parses into either a signed axis or a button. InputMixer gathers the pushes of a frame
 * and its commit writes them to Input. A push counts for one commit, so a held control has to be
 * added again before the next one. The ramp and stick-shaping functions keep no state and are
 * checked on numbers alone.
 */
#include <gtest/gtest.h>

#include "engine/input/bindings.h"
#include "engine/input/input.h"

using namespace engine;
using Device = InputMixer::Device;

namespace {

// A null list reads as an empty one, so an empty row in the tables below accepts a control with no
// entry as well as one bound to nothing.
std::vector<std::string> texts(const std::vector<BindingTarget>* list) {
    std::vector<std::string> out;
    if (list)
        for (auto& t : *list) out.push_back(binding_target_text(t));
    return out;
}

TEST(Bindings, DefaultKeyboardTablePerVehicle) {
    using V = std::vector<std::string>;
    const struct {
        const char* kind;
        const char* key;
        V targets;
    } table[] = {
        // Menus, cars and the diver: arrows and WASD drive.
        {"", "Up", {"+Vertical"}},          {"", "Left", {"-Horizontal"}},    {"", "W", {"+Vertical"}},
        {"", "D", {"+Horizontal"}},         {"", "Left Ctrl", {"Fire1"}},     {"", "Space", {}},
        {"car", "Down", {"-Vertical"}},     {"diver", "A", {"-Horizontal"}},  {"car", "Space", {}},
        // The aeroplane: arrows and WASD are its stick, Q / E its rudder; Space is its own key
        // (the throttle lever reads it), Ctrl the air brakes.
        {"aeroplane", "Up", {"+Mouse Y"}},  {"aeroplane", "S", {"-Mouse Y"}}, {"aeroplane", "Left", {"-Mouse X"}},
        {"aeroplane", "D", {"+Mouse X"}},   {"aeroplane", "Q", {"-Horizontal"}}, {"aeroplane", "E", {"+Horizontal"}},
        {"aeroplane", "Right Ctrl", {"Fire1"}}, {"aeroplane", "Space", {}},
        // The helicopter: the arrows hold its flight keys.
        {"helicopter", "Up", {"W"}},        {"helicopter", "Right", {"D"}},   {"helicopter", "W", {"W"}},
        {"helicopter", "Q", {}},
    };
    const Bindings b = default_bindings();
    // The kind goes into the lookup with the key name, so the same key can differ by vehicle: Up
    // is +Vertical under the empty kind, +Mouse Y in the aeroplane and the button W in the
    // helicopter.
    for (auto& row : table) EXPECT_EQ(texts(b.key(row.kind, row.key)), row.targets) << row.kind << " " << row.key;
    // Keys are found whatever their case.
    EXPECT_EQ(texts(b.key("left ctrl")), V{"Fire1"});
    EXPECT_EQ(texts(b.key("aeroplane", "up")), V{"+Mouse Y"});
}

TEST(Bindings, DefaultGamepadTablePerVehicle) {
    const Bindings b = default_bindings();
    using V = std::vector<std::string>;
    const struct {
        const char* kind;
        const char* name;
        // Chooses the lookup, since axes and buttons are held in separate tables. An axis name may
        // carry a sign to bind one half of its travel: "-lefty" gives the helicopter W, while
        // plain "lefty" binds the whole axis.
        bool axis;
        V targets;
    } table[] = {
        {"", "leftx", true, {"+Horizontal"}},           {"", "lefty", true, {"-Vertical"}},
        {"", "righttrigger", true, {"Space"}},          {"", "x", false, {"Fire1"}},
        {"", "dpup", false, {"+Vertical", "UpArrow"}},  {"", "a", false, {}},  // A presses, it drives nothing
        {"aeroplane", "leftx", true, {"+Mouse X"}},     {"aeroplane", "lefty", true, {"-Mouse Y"}},
        {"aeroplane", "rightshoulder", false, {"+Horizontal"}},
        {"helicopter", "-lefty", true, {"W"}},          {"helicopter", "+leftx", true, {"D"}},
        {"helicopter", "leftshoulder", false, {"Q"}},   {"helicopter", "lefttrigger", true, {"C"}},
        {"car", "righttrigger", true, {"+Vertical"}},   {"car", "x", false, {"Space"}},
    };
    for (auto& row : table)
        EXPECT_EQ(texts(row.axis ? b.pad_axis(row.kind, row.name) : b.pad_button(row.kind, row.name)), row.targets)
            << row.kind << " " << row.name;
    // Every name in the tables is one SDL knows; every kind is a known one.
    auto check = [&](const BindingSet& s) {
        for (auto& [k, v] : s.keys) EXPECT_TRUE(is_known_key_name(k)) << k;
        for (auto& [k, v] : s.pad_buttons)
            EXPECT_NE(std::find(known_pad_buttons().begin(), known_pad_buttons().end(), k), known_pad_buttons().end()) << k;
        for (auto& [k, v] : s.pad_axes) EXPECT_TRUE(is_known_pad_axis(k)) << k;
    };
    // The bindings of the empty kind sit directly in Bindings, so they are wrapped in a set to
    // pass through the same check as those of the vehicles.
    check(BindingSet{b.keys, b.pad_buttons, b.pad_axes});
    for (auto& [kind, set] : b.kinds) {
        EXPECT_TRUE(is_control_kind(kind)) << kind;
        check(set);
    }
}

TEST(Bindings, KeysMapToTheGamesOwnKeyCodes) {
    const struct {
        const char* sdl_name;
        // Empty for a name that has no key code here: "Keypad 8" must not be taken for Alpha8, and
        // an unknown name gives no code instead of failing.
        std::optional<KeyCode> code;
    } table[] = {
        {"Space", KeyCode::Space},          {"C", KeyCode::C},           {"w", KeyCode::W},
        {"7", KeyCode::Alpha7},             {"0", KeyCode::Alpha0},      {"Up", KeyCode::UpArrow},
        {"Left", KeyCode::LeftArrow},       {"Left Ctrl", KeyCode::LeftControl},
        {"Right Shift", KeyCode::RightShift}, {"Escape", KeyCode::Escape}, {"Return", KeyCode::Return},
        {"F11", KeyCode::F11},              {"F1", KeyCode::F1},         {"Keypad 8", std::nullopt},
        {"Home", std::nullopt},             {"Hyper", std::nullopt},
    };
    for (auto& row : table) EXPECT_EQ(key_code_for_key_name(row.sdl_name), row.code) << row.sdl_name;
}

TEST(Bindings, TargetsParseAndPrint) {
    // The leading sign makes the target an axis and becomes its scale, 1 or -1; the rest is the
    // axis name, spaces included. Without a sign the whole text is a button name.
    EXPECT_EQ(parse_binding_target("+Mouse X"), (BindingTarget{BindingTarget::Kind::Axis, "Mouse X", 1}));
    EXPECT_EQ(parse_binding_target("-Vertical"), (BindingTarget{BindingTarget::Kind::Axis, "Vertical", -1}));
    EXPECT_EQ(parse_binding_target("Alpha7"), (BindingTarget{BindingTarget::Kind::Button, "Alpha7", 1}));
    EXPECT_FALSE(parse_binding_target(""));
    // A sign with no name after it is refused just as empty text is.
    EXPECT_FALSE(parse_binding_target("-"));
    EXPECT_EQ(binding_target_text(*parse_binding_target("-Mouse Y")), "-Mouse Y");
}

TEST(InputMixer, PushesWithinADeviceAddUpAndTheStrongestDeviceWins) {
    Input in;
    InputMixer m;
    m.add_axis(Device::Keyboard, "Horizontal", -1);
    m.add_axis(Device::Keyboard, "Horizontal", 1);  // left and right together cancel
    // Between devices the larger magnitude wins and keeps its sign: -0.7 beats 0.4, where a sum
    // would have given -0.3.
    m.add_axis(Device::Gamepad, "Vertical", 0.4f);
    m.add_axis(Device::Touch, "Vertical", -0.7f);
    m.add_axis(Device::Keyboard, "Mouse X", 1);
    // The sum of 2 is held to 1 at the commit.
    m.add_axis(Device::Keyboard, "Mouse X", 1);     // two keys the same way still read 1
    m.commit(in);
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 0);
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
    // A device that does push overrides the 0.5 another source had written.
    EXPECT_FLOAT_EQ(in.axis("Vertical"), 1);
    // Let go: back to rest once; a later write by someone else then stands.
    m.commit(in);
    EXPECT_FLOAT_EQ(in.axis("Vertical"), 0);
    in.set_axis("Vertical", 0.25f);
    m.commit(in);
    EXPECT_FLOAT_EQ(in.axis("Vertical"), 0.25f);
}

TEST(InputMixer, ButtonsGoDownAndUpOnTheirFrames) {
    Input in;
    InputMixer m;
    // Down and up are judged against the frame before, so begin_frame has to come before the
    // commit that presses or releases.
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
    // Added again because the last commit used up the first push. The button was already held, so
    // it still reads as held but no longer as just pressed.
    m.add_button("Fire1");
    m.add_button("Space");
    m.commit(in);
    EXPECT_TRUE(in.button("Fire1"));
    EXPECT_FALSE(in.button_down("Fire1"));

    in.begin_frame();
    // With nothing added the mixer releases what it held, which gives the up edge for the button
    // and for the key of the same name.
    m.commit(in);
    EXPECT_FALSE(in.button("Fire1"));
    EXPECT_TRUE(in.button_up("Fire1"));
    EXPECT_TRUE(in.key_up(KeyCode::Space));
}

TEST(InputMixer, AxisTargetsTakeTheirSignAndButtonsNeedAPush) {
    Input in;
    InputMixer m;
    // The strength is multiplied by the target's sign: 0.6 on "-Vertical" gives -0.6. A button
    // given strength 0 stays up.
    m.add(Device::Gamepad, *parse_binding_target("-Vertical"), 0.6f);
    m.add(Device::Gamepad, *parse_binding_target("Fire1"), 0.0f);
    m.commit(in);
    EXPECT_FLOAT_EQ(in.axis("Vertical"), -0.6f);
    EXPECT_FALSE(in.button("Fire1"));
}

TEST(KeyboardRamp, RisesFallsAndSnapsThroughZeroOnAReversal) {
    // At 60 frames a second a rise of 3 moves 0.05 a frame and a fall of 6 moves 0.1. Ten frames
    // up from 0 reach 0.5, and five frames down from 1 reach 0.5 too. The reversal drops 0.8 to 0
    // and takes one rise step, to -0.05.
    const float dt = 1.0f / 60, rise = 3, fall = 6;
    const struct {
        const char* what;
        float from, target;
        int frames;
        float expect;
    } table[] = {
        {"rises at the rise rate", 0, 1, 10, 0.5f},
        {"reaches the target and stays", 0, 1, 30, 1},
        {"falls at the fall rate", 1, 0, 5, 0.5f},
        {"a reversal starts again from 0", 0.8f, -1, 1, -0.05f},
        {"a smaller push falls to it", 1, 0.5f, 60, 0.5f},
    };
    for (auto& row : table) {
        float v = row.from;
        // Each result is the next frame's start, so the longer rows also show that a step stops at
        // the target and does not overshoot: 30 frames of 0.05 would otherwise reach 1.5.
        for (int i = 0; i < row.frames; ++i) v = ramp_towards(v, row.target, dt, rise, fall);
        EXPECT_NEAR(v, row.expect, 1e-4) << row.what;
    }
    EXPECT_FLOAT_EQ(ramp_towards(0, 1, dt, 0, 0), 1) << "a rate of 0 moves at once";
}

TEST(InputMixer, KeyboardAxesRampButSticksStayDirect) {
    Input in;
    InputMixer m;
    // Both rates are 3 a second, so a commit of 0.1 s moves a keyboard axis by 0.3. The gamepad's
    // axis takes its value whole.
    m.set_ramp(3, 3);
    const float dt = 0.1f;
    m.add_axis(Device::Keyboard, "Mouse X", 1);
    m.add_axis(Device::Gamepad, "Vertical", 0.9f);
    m.commit(in, dt);
    EXPECT_NEAR(in.axis("Mouse X"), 0.3f, 1e-5);  // a tap no longer banks the aeroplane hard over
    EXPECT_FLOAT_EQ(in.axis("Vertical"), 0.9f);
    m.add_axis(Device::Keyboard, "Mouse X", 1);
    m.commit(in, dt);
    EXPECT_NEAR(in.axis("Mouse X"), 0.6f, 1e-5);
    // Let go: the axis comes back at the fall rate, frame by frame, to rest.
    m.commit(in, dt);
    EXPECT_NEAR(in.axis("Mouse X"), 0.3f, 1e-5);
    m.commit(in, dt);
    // The commit before has already covered the last 0.3; this one shows that the axis stays at
    // rest.
    m.commit(in, dt);
    EXPECT_FLOAT_EQ(in.axis("Mouse X"), 0);
    EXPECT_FLOAT_EQ(in.axis("Vertical"), 0);
    // The other way at once: through 0, then rising.
    m.add_axis(Device::Keyboard, "Mouse X", 1);
    m.commit(in, dt);
    m.add_axis(Device::Keyboard, "Mouse X", -1);
    m.commit(in, dt);
    // The axis stood at 0.3. Sliding down by one step would have left it at 0, but a reversal
    // starts from 0 and so reaches -0.3.
    EXPECT_NEAR(in.axis("Mouse X"), -0.3f, 1e-5);
}

}  // namespace

TEST(Bindings, StickShapeTakesDeadZoneSensitivityAndCurve) {
    struct Row {
        // The travel beyond the dead zone is stretched to 0..1, raised to the curve, multiplied by
        // the sensitivity and held to 1, with the sign put back. For 0.6 with a dead zone of 0.2
        // that is 0.4 / 0.8 = 0.5; a curve of 2 makes it 0.25, and a sensitivity of 3 with a
        // straight curve makes 1.5, held to 1. A dead zone of 1 leaves no travel to divide by and
        // must give 0.
        float raw, dead_zone, sensitivity, curve, out;
    };
    const Row rows[] = {
        {0.1f, 0.2f, 1, 1, 0},        // inside the dead zone
        {0.2f, 0.2f, 3, 1, 0},        // on its edge
        {0.6f, 0.2f, 1, 1, 0.5f},     // the rest stretched to 0..1
        {-0.6f, 0.2f, 1, 1, -0.5f},   // either way
        {1.0f, 0.2f, 1, 3, 1},        // full stays full whatever the curve
        {0.6f, 0.2f, 1, 2, 0.25f},    // squared
        {0.6f, 0.2f, 1, 3, 0.125f},   // cubic
        {0.6f, 0.2f, 1, 1.5f, 0.353553f},
        {0.6f, 0.2f, 0.5f, 1, 0.25f}, // gentler
        {0.6f, 0.2f, 3, 1, 1},        // keener, kept to full
        {-2.0f, 0, 1, 1, -1},         // out of range comes in
        {0.5f, 0, 1, 1, 0.5f},
        {0.9f, 1, 1, 1, 0},           // a dead zone of all the travel
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.raw << " dz " << r.dead_zone << " s " << r.sensitivity << " c " << r.curve);
        EXPECT_NEAR(shape_stick(r.raw, r.dead_zone, r.sensitivity, r.curve), r.out, 1e-5);
    }
}
