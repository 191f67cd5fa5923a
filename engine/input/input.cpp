/*
 * Keeps named axes and buttons plus a table of keys, and turns writes of held or not held into
 * down and up edges that last one frame. Writes to buttons and keys all pass through set_button,
 * which updates the named button and, when the name is also a key's, the key's slot as well, so
 * the two stay in step. begin_frame has to run before the frame's own writes, because it clears
 * the edges of the frame before.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <array>

namespace engine {

namespace {
// Indexed by KeyCode, so the order must follow the enum exactly; a name out of place would
// silently answer for another key.
constexpr std::array<std::string_view, static_cast<size_t>(KeyCode::Count)> kKeyNames = {
    "None",
    "Space", "Return", "Escape", "Tab", "Backspace",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R",
    "S", "T", "U", "V", "W", "X", "Y", "Z",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8",
    "Alpha9",
    "UpArrow", "DownArrow", "LeftArrow", "RightArrow",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
};
}  // namespace

std::string_view key_name(KeyCode k) {
    const auto i = static_cast<size_t>(k);
    return i < kKeyNames.size() ? kKeyNames[i] : "None";
}

std::optional<KeyCode> key_from_name(std::string_view name) {
    for (size_t i = 0; i < kKeyNames.size(); ++i)
        if (kKeyNames[i] == name) return static_cast<KeyCode>(i);
    return std::nullopt;
}

float Input::axis(std::string_view name) const {
    auto it = axes_.find(std::string(name));
    return it == axes_.end() ? 0.0f : it->second;
}

bool Input::button(std::string_view name) const {
    auto it = buttons_.find(std::string(name));
    return it != buttons_.end() && it->second.held;
}
bool Input::button_down(std::string_view name) const {
    auto it = buttons_.find(std::string(name));
    return it != buttons_.end() && it->second.down;
}
bool Input::button_up(std::string_view name) const {
    auto it = buttons_.find(std::string(name));
    return it != buttons_.end() && it->second.up;
}

bool Input::key(KeyCode k) const { return keys_[static_cast<int>(k)].held; }
bool Input::key_down(KeyCode k) const { return keys_[static_cast<int>(k)].down; }
bool Input::key_up(KeyCode k) const { return keys_[static_cast<int>(k)].up; }

void Input::set_axis(std::string_view name, float value) {
    axes_[std::string(name)] = std::clamp(value, -1.0f, 1.0f);
}

// Edges are only raised here, not cleared, so a press and release within one frame leaves both
// down and up set. Writing the state a button already has raises no edge, but still cancels a
// pending tap.
void Input::change(ButtonState& b, bool held) {
    if (held && !b.held) b.down = true;
    if (!held && b.held) b.up = true;
    b.held = held;
    b.tap = false;
    b.fresh = !in_frame_;
}

void Input::set_button(std::string_view name, bool held) {
    change(buttons_[std::string(name)], held);
    if (auto k = key_from_name(name)) change(keys_[static_cast<int>(*k)], held);
}

void Input::press_key(KeyCode k) { set_button(key_name(k), true); }
void Input::release_key(KeyCode k) { set_button(key_name(k), false); }

void Input::tap_key(KeyCode k) { tap_button(key_name(k)); }

void Input::tap_button(std::string_view name) {
    set_button(name, true);
    // Marked after set_button, because change() clears the flag.
    buttons_[std::string(name)].tap = true;
    if (auto k = key_from_name(name)) keys_[static_cast<int>(*k)].tap = true;
}

void Input::begin(ButtonState& b) {
    if (b.fresh) {
        // Set between frames: this is the frame that sees it.
        b.fresh = false;
        return;
    }
    b.down = b.up = false;
    // A tap in frame 1 reads held and down there, up alone in frame 2, and nothing in frame 3.
    if (b.tap) {
        b.held = false;
        b.up = true;
        b.tap = false;
    }
}

void Input::begin_frame() {
    for (auto& [name, b] : buttons_) begin(b);
    for (auto& k : keys_) begin(k);
    in_frame_ = true;
}

void Input::reset() {
    axes_.clear();
    buttons_.clear();
    for (auto& k : keys_) k = ButtonState{};
}

}  // namespace engine
