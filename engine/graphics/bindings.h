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

struct Bindings {
    BindingTable keys;         // by key name, compared without regard to case
    BindingTable pad_buttons;  // by controller button name
    BindingTable pad_axes;     // by controller axis name
    float pad_dead_zone = 0.2f;

    const std::vector<BindingTarget>* key(std::string_view key_name) const;
};

// The table the README lists.
Bindings default_bindings();

// Key names the settings file may use (SDL's names of the keys a keyboard has).
const std::vector<std::string_view>& known_key_names();
bool is_known_key_name(std::string_view name);   // case-insensitive
// The name as known_key_names() spells it ("left ctrl" -> "Left Ctrl"), or "".
std::string canonical_key_name(std::string_view name);
const std::vector<std::string_view>& known_pad_buttons();
const std::vector<std::string_view>& known_pad_axes();

// The game's own key code for a keyboard key: "Left" -> LeftArrow, "7" -> Alpha7,
// "Left Ctrl" -> LeftControl, "W" -> W; nullopt for keys the game has no code for.
std::optional<KeyCode> key_code_for_key_name(std::string_view key_name);

// Merges what every device holds this frame into the virtual input. Within a device the
// pushes on an axis add up (left and right together cancel); across devices the strongest
// wins. Only changes are written, so a value or button set by someone else (the headless
// script, a test) stands until a device actually moves it.
class InputMixer {
public:
    enum class Device { Keyboard, Gamepad, Touch };

    void add_axis(Device d, const std::string& axis, float value);
    void add_button(const std::string& button);
    void add(Device d, const BindingTarget& t, float amount = 1);
    // Writes the changes since the last commit and starts a new frame of device state.
    void commit(Input& input);

    float written_axis(const std::string& axis) const;
    bool holds(const std::string& button) const { return held_.count(button) > 0; }

private:
    std::map<std::pair<int, std::string>, float> pushes_;
    std::set<std::string> buttons_;
    std::map<std::string, float> written_;
    std::set<std::string> held_;
};

}  // namespace engine
