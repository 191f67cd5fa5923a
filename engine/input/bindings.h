// Keyboard and game-controller bindings to the virtual axes, buttons and keys, and the mixer
// that merges every device into engine().input().
//
// A binding target is written as a string:
//   "+Horizontal" / "-Vertical"   an axis, pushed that way (an analog stick: its value, or
//                                 its value reversed)
//   "Fire1", "Space"              a virtual button held while the input is; a key's name
//                                 ("Space", "C", "Alpha7") holds that key as well
// Every keyboard key with a key code of its own (see key_code_for_key_name) also holds its
// own virtual key and button, whatever the table says: W holds "W".
//
// Keys are named as SDL names them ("Left", "Left Ctrl", "Space", "A", "7", "F11",
// "Keypad 8"); game-controller buttons and axes as SDL's controller database does ("a",
// "dpup", "leftshoulder"; "leftx", "righty", "lefttrigger").
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input.h"

namespace engine {

struct BindingTarget {
    enum class Kind { Axis, Button };
    Kind kind = Kind::Button;
    std::string name;
    float sign = 1;  // axes only: +1 or -1

    friend bool operator==(const BindingTarget&, const BindingTarget&) = default;
};

// "+Horizontal" -> axis, "Fire1" -> button; nullopt for "", "+" or "-" alone.
std::optional<BindingTarget> parse_binding_target(std::string_view text);
std::string binding_target_text(const BindingTarget& t);

using BindingTable = std::map<std::string, std::vector<BindingTarget>, std::less<>>;

// What the player is driving decides some bindings: the arrows fly an aeroplane by its stick
// but steer a car. These are the kinds; "" is none (the menus).
//   "aeroplane", "helicopter", "car" (cars and trucks), "diver"
const std::vector<std::string_view>& control_kinds();
bool is_control_kind(std::string_view kind);

// One table of each device. An entry in a kind's set replaces the general entry of the same
// key, button or axis while that kind is driven.
struct BindingSet {
    BindingTable keys;         // by key name, compared without regard to case
    BindingTable pad_buttons;  // by controller button name
    BindingTable pad_axes;     // by controller axis name; "+lefty" / "-lefty" is one half
                               // of an axis (0..1), so a stick pushed up can hold a button
    // Aircraft only: the keys' and the pad's pitch the other way round (the aeroplane's
    // "Mouse Y", the helicopter's forward / back), and the keyboard's self-levelling.
    bool invert_pitch = false;
    bool self_level = false;
};

struct Bindings {
    BindingTable keys;
    BindingTable pad_buttons;
    BindingTable pad_axes;
    std::map<std::string, BindingSet, std::less<>> kinds;
    float pad_dead_zone = 0.2f;
    // The pad's sticks past the dead zone: their travel to the power `pad_curve` (1 linear,
    // 2 squared, 3 cubic), times `pad_sensitivity`, at most full.
    float pad_sensitivity = 1.0f;
    float pad_curve = 1.0f;
    // Keyboard axes move towards a held key's ±1 at `ramp_rise` units a second and back to 0
    // at `ramp_fall` once let go; pressing the opposite way first snaps through 0. 0 = at once.
    float ramp_rise = 3.0f;
    float ramp_fall = 3.0f;

    // The targets of a key, button or axis while `kind` is driven: the kind's own entry, else
    // the general one; null when neither lists it. An empty list unbinds it altogether (a
    // keyboard key then holds not even its own virtual key).
    const std::vector<BindingTarget>* key(std::string_view kind, std::string_view key_name) const;
    const std::vector<BindingTarget>* pad_button(std::string_view kind, std::string_view name) const;
    const std::vector<BindingTarget>* pad_axis(std::string_view kind, std::string_view name) const;
    // The kind's flags (invert pitch, self-levelling); false for a kind with no set.
    bool inverts_pitch(std::string_view kind) const;
    bool self_levels(std::string_view kind) const;
    // The general key table alone (what the menus use).
    const std::vector<BindingTarget>* key(std::string_view key_name) const { return key("", key_name); }
};

// The table the README lists.
Bindings default_bindings();

// Key names the settings file may use (SDL's names of the keys a keyboard has).
const std::vector<std::string_view>& known_key_names();
bool is_known_key_name(std::string_view name);   // case-insensitive
// The name as known_key_names() spells it ("left ctrl" -> "Left Ctrl"), or "".
std::string canonical_key_name(std::string_view name);
const std::vector<std::string_view>& known_pad_buttons();
// Controller axis names; a settings entry may also name one half, "+leftx" or "-leftx".
const std::vector<std::string_view>& known_pad_axes();
bool is_known_pad_axis(std::string_view name);

// The virtual axes the game reads (Horizontal, Vertical, Mouse X, Mouse Y), and its virtual
// buttons: Fire1 and every key's own ("Space", "W", "UpArrow", "Alpha7"; exact spelling).
const std::vector<std::string_view>& virtual_axis_names();
bool is_virtual_axis(std::string_view name);
bool is_virtual_button(std::string_view name);

// The game's own key code for a keyboard key: "Left" -> LeftArrow, "7" -> Alpha7,
// "Left Ctrl" -> LeftControl, "W" -> W; nullopt for keys the game has no code for.
std::optional<KeyCode> key_code_for_key_name(std::string_view key_name);

// A stick axis as the game reads it: 0 within `dead_zone`, the rest of the travel stretched
// to 0..1, bent by `curve`, scaled by `sensitivity` and kept within -1..1.
float shape_stick(float raw, float dead_zone, float sensitivity = 1, float curve = 1);

// What a target pitches for `kind` with its pitch inverted: the aeroplane's "Mouse Y" the other
// way, the helicopter's "W" / "S" swapped and its "Vertical" the other way; others as they are.
BindingTarget pitch_inverted(std::string_view kind, const BindingTarget& t);

// Merges what every device holds this frame into the virtual input. Within a device the
// pushes on an axis add up (left and right together cancel); across devices the strongest
// wins. The keyboard's axes ramp (set_ramp): they travel towards what the keys ask at the
// rise rate, fall back at the fall rate, and a reversal starts again from 0. Sticks, on-screen
// and real, stay direct. Only changes are written, so a value or button set by someone else
// (the headless script, a test) stands until a device actually moves it.
class InputMixer {
public:
    enum class Device { Keyboard, Gamepad, Touch };

    void add_axis(Device d, const std::string& axis, float value);
    void add_button(const std::string& button);
    void add(Device d, const BindingTarget& t, float amount = 1);
    // Units per second; 0 or less moves at once.
    void set_ramp(float rise, float fall) { rise_ = rise, fall_ = fall; }
    // Writes the changes since the last commit and starts a new frame of device state; `dt`
    // is the time since the last commit, for the ramp.
    void commit(Input& input, float dt = 0);
    // The keyboard's ramped value of an axis now.
    float keyboard_axis(const std::string& axis) const;

    float written_axis(const std::string& axis) const;
    // Whether any device pushes `axis` off 0 in the frame being gathered.
    bool pushed(const std::string& axis) const;
    bool holds(const std::string& button) const { return held_.count(button) > 0; }

private:
    std::map<std::pair<int, std::string>, float> pushes_;
    std::set<std::string> buttons_;
    std::map<std::string, float> written_;
    std::set<std::string> held_;
    std::map<std::string, float> ramped_;  // keyboard axes, as the ramp has them
    float rise_ = 0, fall_ = 0;
};

// One step of the keyboard ramp: `current` towards `target` over `dt` seconds.
float ramp_towards(float current, float target, float dt, float rise, float fall);

}  // namespace engine
