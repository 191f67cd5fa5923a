// The touch-controls layer: named virtual axes, named virtual buttons and keys.
//
//   axis("Horizontal")        -1 .. 1
//   button("Fire1")           held;  button_down / button_up: changed this frame
//   key(KeyCode::M)           held;  key_down / key_up: changed this frame
//
// Sources (keyboard, mouse, gamepads, the on-screen stick and buttons, the headless
// script) write through set_axis / set_button / press_key / release_key / tap_key during
// the input phase. A key also drives the virtual button of its own name ("Space", "C" ...).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/registry.h"

namespace engine {

enum class KeyCode {
    None,
    Space, Return, Escape, Tab, Backspace,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};

// The key's name as the key enumeration spells it ("Space", "C", "Alpha7").
std::string_view key_name(KeyCode k);
std::optional<KeyCode> key_from_name(std::string_view name);

class Input {
public:
    float axis(std::string_view name) const;
    bool button(std::string_view name) const;
    bool button_down(std::string_view name) const;
    bool button_up(std::string_view name) const;
    bool key(KeyCode k) const;
    bool key_down(KeyCode k) const;
    bool key_up(KeyCode k) const;

    void set_axis(std::string_view name, float value);   // clamped to -1 .. 1
    void set_button(std::string_view name, bool held);
    void press_key(KeyCode k);
    void release_key(KeyCode k);
    // Down for this frame only; released at the start of the next frame.
    void tap_key(KeyCode k);
    void tap_button(std::string_view name);

    // Start of the input phase: forget last frame's changes, release last frame's taps.
    // Changes made between frames (tests, tools) count as this frame's.
    void begin_frame();
    // End of the frame: later changes belong to the next frame.
    void end_frame() { in_frame_ = false; }
    // Everything back to rest (axes 0, nothing held).
    void reset();

    const std::unordered_map<std::string, float>& axes() const { return axes_; }

private:
    struct ButtonState {
        bool held = false, down = false, up = false;
        bool tap = false;        // release at the start of the next frame
        bool fresh = false;      // changed between frames: keep down/up for the next one
    };
    void change(ButtonState& b, bool held);
    void begin(ButtonState& b);
    bool in_frame_ = false;
    std::unordered_map<std::string, float> axes_;
    std::unordered_map<std::string, ButtonState> buttons_;
    ButtonState keys_[static_cast<int>(KeyCode::Count)];
};

// Key codes in scene files: the key's name ("Space", "Alpha7") or its number.
template <>
struct Codec<KeyCode> {
    static void read(const json& v, KeyCode& out, LoadContext&) {
        if (v.is_string()) {
            if (auto k = key_from_name(v.get<std::string>())) {
                out = *k;
                return;
            }
            throw_field_error("unknown key \"" + v.get<std::string>() + "\"");
        }
        if (v.is_number_integer() && v.get<int>() >= 0 && v.get<int>() < static_cast<int>(KeyCode::Count)) {
            out = static_cast<KeyCode>(v.get<int>());
            return;
        }
        throw_field_error("expected a key name, found " + json_type_name(v));
    }
};

}  // namespace engine
