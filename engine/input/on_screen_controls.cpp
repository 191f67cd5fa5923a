/*
 * Turns what pointers hold on the on-screen sticks and buttons into mixer input, and tells which
 * objects count as such controls. A stick keeps the value given to hold() until release() zeroes
 * it. PlayerDevices::input_phase() first cancels pointers on hidden controls, found with
 * in_touch_control(), then calls feed_on_screen_controls() before the mixer commits.
 */
#include "engine/input/on_screen_controls.h"

#include <cmath>

#include "engine/core/registry.h"
#include "engine/look/color_field.h"

namespace engine {

SKYRUN_COMPONENT(OnScreenStick) {
    t.field("horizontal_axis", &OnScreenStick::horizontal_axis);
    t.field("vertical_axis", &OnScreenStick::vertical_axis);
    t.field("dead_zone", &OnScreenStick::dead_zone);
    t.field("knob_size", &OnScreenStick::knob_size);
    t.field_fn("color", color_field(&OnScreenStick::color));
}

SKYRUN_COMPONENT(TouchControl) {}

SKYRUN_COMPONENT(OnScreenButton) {
    t.field("button", &OnScreenButton::button);
    t.field("label", &OnScreenButton::label);
    t.field_fn("color", color_field(&OnScreenButton::color));
}

// With radius 100, dead zone 0.1 and a point 55 to the right, the offset is 0.55 and the result
// (0.55 - 0.1) / 0.9 = 0.5. Direction is kept; only the length is reshaped.
vec2 stick_value(vec2 centre, float radius, vec2 point, float dead_zone) {
    // Written as a negation so that a NaN radius also gives 0, as does the length test below.
    if (!(radius > 0)) return {0, 0};
    vec2 v = (point - centre) / radius;
    float len = std::sqrt(v.x * v.x + v.y * v.y);
    if (!(len > 0)) return {0, 0};
    if (len > 1) {
        v /= len;
        len = 1;
    }
    // The 0.99 cap keeps the divisor 1 - dz above zero.
    const float dz = clampf(dead_zone, 0, 0.99f);
    if (len <= dz) return {0, 0};
    // Stretch what is left so the edge of the dead zone reads 0 and the rim 1.
    return v / len * ((len - dz) / (1 - dz));
}

void OnScreenStick::hold(vec2 value) {
    held_ = true;
    value_ = value;
}

void OnScreenStick::release() {
    held_ = false;
    value_ = {0, 0};
}

}  // namespace engine

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/bindings.h"
#include "engine/input/player_devices.h"
#include "engine/ui/ui_pointer.h"

namespace engine {

bool is_touch_control(const GameObject& go) {
    for (auto& c : go.components()) {
        // A disabled or destroyed marker no longer makes its object a control.
        if (c->is_destroyed() || !c->enabled()) continue;
        Component* p = c.get();
        if (dynamic_cast<TouchControl*>(p) || dynamic_cast<OnScreenStick*>(p) || dynamic_cast<OnScreenButton*>(p))
            return true;
    }
    return false;
}

bool in_touch_control(const GameObject& go) {
    for (const GameObject* g = &go; g; g = g->parent())
        if (is_touch_control(*g)) return true;
    return false;
}

bool touch_controls_shown() {
    // Checked first because Engine::current() needs an engine.
    if (!Engine::exists()) return true;
    const PlayerDevices* d = Engine::current().find_subsystem<PlayerDevices>();
    return !d || d->touch_controls_shown();
}

void feed_on_screen_controls(const UiPointers& pointers, InputMixer& mixer) {
    // A key or the pad took over: a finger still resting on a hidden stick moves nothing.
    if (!touch_controls_shown()) return;
    // Held TouchControl components match neither cast and add nothing here.
    for (Component* w : pointers.held()) {
        if (auto* s = dynamic_cast<OnScreenStick*>(w)) {
            if (!s->enabled() || !s->held()) continue;
            // An empty axis name turns that direction off, leaving a one-axis stick.
            if (!s->horizontal_axis.empty()) mixer.add_axis(InputMixer::Device::Touch, s->horizontal_axis, s->value().x);
            if (!s->vertical_axis.empty()) mixer.add_axis(InputMixer::Device::Touch, s->vertical_axis, s->value().y);
        } else if (auto* b = dynamic_cast<OnScreenButton*>(w)) {
            if (b->enabled() && b->held() && !b->button.empty()) mixer.add_button(b->button);
        }
    }
}

}  // namespace engine
