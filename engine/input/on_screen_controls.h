// The on-screen controls of the touch-controls layer: a stick and buttons the player holds
// with the mouse or a finger. Both sit on UI objects; their RectTransform is the area that
// takes the touch. The window runtime feeds them pointers and writes what they hold into
// the virtual axes and buttons (engine().input()); headless, they are plain data.
//
//   OnScreenStick    drags a knob within a circle; x goes to `horizontal_axis`, y (up) to
//                    `vertical_axis`, each -1..1; lets go back to 0
//   OnScreenButton   holds the virtual button `button` ("Fire1", or a key's name such as
//                    "Space", which holds that key too) while pressed
//   TouchControl     marks another UI object (the throttle lever, the helicopter's
//                    buttons) as an on-screen control; sticks and on-screen buttons are ones
//                    of their own
//   stick_value(centre, radius, point, dead_zone)   the maths: the offset in radii, kept
//                    within the unit circle, with the dead zone cut out and the rest
//                    stretched back to 0..1
//
// The on-screen controls are for the mouse and fingers: they show while the player's last
// press was a pointer's (PlayerDevices::touch_controls_shown) and are neither drawn nor hit
// otherwise. Hidden, they still work as data: a lever the keys move keeps its value, and
// what the autopilot holds still counts.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

vec2 stick_value(vec2 centre, float radius, vec2 point, float dead_zone);

class OnScreenStick : public Component {
public:
    std::string horizontal_axis = "Horizontal";
    std::string vertical_axis = "Vertical";
    float dead_zone = 0.1f;   // share of the radius that reads as 0
    float knob_size = 0.45f;  // knob diameter as a share of the base's
    vec4 color{1, 1, 1, 0.55f};

    // The runtime's calls: a pointer at `value` (already through stick_value), or none.
    void hold(vec2 value);
    void release();
    bool held() const { return held_; }
    vec2 value() const { return value_; }

    void on_disable() override { release(); }

private:
    bool held_ = false;
    vec2 value_{0, 0};
};

class OnScreenButton : public Component {
public:
    std::string button = "Fire1";
    std::string label;
    vec4 color{1, 1, 1, 0.55f};

    void hold() { held_ = true; }
    void release() { held_ = false; }
    bool held() const { return held_; }

    void on_disable() override { release(); }

private:
    bool held_ = false;
};

class TouchControl : public Component {};

class GameObject;
// Whether `go` is an on-screen control itself (a TouchControl, stick or on-screen button on it).
bool is_touch_control(const GameObject& go);
// Whether `go` or an object above it is one.
bool in_touch_control(const GameObject& go);
// Whether the on-screen controls show now: the player's last press was the mouse's or a
// finger's. True when the engine has no player devices (nothing to hide them for).
bool touch_controls_shown();

}  // namespace engine

namespace engine {

class InputMixer;
class UiPointers;

// Adds what the on-screen sticks and buttons the pointers hold give to the mixer (the touch
// device). Only pointers count: a stick the autopilot shows held is its picture, not input.
void feed_on_screen_controls(const UiPointers& pointers, InputMixer& mixer);

}  // namespace engine
