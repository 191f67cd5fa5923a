/*
 * Turns requested control positions into engine input and records them in maps keyed by axis name,
 * button name or object path. The record lets button() and hold() skip repeats, tells show() which
 * on-screen controls to move, and tells let_go() what to undo. The lever is the exception: it
 * leaves no record, so let_go() does not move it. show() has to run after a frame's axis() and
 * button() calls to display their values, and it keeps its own lists of what it held so that a
 * later call can release them.
 */
#include "autopilot/PilotHands.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/on_screen_controls.h"
#include "engine/input/player_devices.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/scrollbar.h"

namespace {

// Looked up by path on each call, so no button pointer is kept between calls that could outlive
// its object.
engine::Button* button_at(const std::string& path) {
    engine::GameObject* go = engine::Engine::current().find_object(path);
    return go ? go->get_component<engine::Button>() : nullptr;
}

}  // namespace

void PilotHands::axis(const std::string& name, float value) {
    value = engine::clampf(value, -1, 1);
    auto it = axes_.find(name);
    // Written every time: something else (a device) may have moved it since.
    engine::Engine::current().input().set_axis(name, value);
    if (it == axes_.end()) axes_.emplace(name, value);
    else it->second = value;
}

void PilotHands::button(const std::string& name, bool held) {
    auto it = buttons_.find(name);
    // The first request for a name goes through even when it is false, and its entry then makes
    // show() release the matching on-screen buttons.
    if (it != buttons_.end() && it->second == held) return;
    engine::Engine::current().input().set_button(name, held);
    buttons_[name] = held;
}

bool PilotHands::lever(const std::string& path, float value) {
    engine::GameObject* go = engine::Engine::current().find_object(path);
    engine::Scrollbar* bar = go ? go->get_component<engine::Scrollbar>() : nullptr;
    if (!bar || !bar->accepts_input()) return false;
    // A hand moves a lever in small steps, not a new value every frame.
    value = std::round(engine::clampf(value, 0, 1) * 50) / 50;
    // With steps of 1/50, a request for 0.333 becomes 17/50 = 0.34; a following 0.335 rounds to
    // the same step, so the bar is not set again.
    if (std::abs(bar->value() - value) > 1e-4f) bar->set_value(value);
    return true;
}

float PilotHands::lever_at(const std::string& path, float fallback) {
    engine::GameObject* go = engine::Engine::current().find_object(path);
    engine::Scrollbar* bar = go ? go->get_component<engine::Scrollbar>() : nullptr;
    return bar ? bar->value() : fallback;
}

bool PilotHands::hold(const std::string& path, bool held) {
    // A path not asked for before starts as not held, so letting go of it returns true without
    // looking for the button.
    bool& now = held_[path];
    if (now == held) return true;
    engine::Button* b = button_at(path);
    if (!b) {
        now = false;
        return !held;
    }
    // A refused press leaves the record false, so the next call asking for true tries again.
    if (held ? b->press() : b->release()) now = held;
    else if (!held) now = false;  // a button that went away holds nothing
    return now == held;
}

bool PilotHands::holding(const std::string& path) const {
    auto it = held_.find(path);
    return it != held_.end() && it->second;
}

bool PilotHands::holds_button(const std::string& name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second;
}

void PilotHands::show() {
    auto value = [&](const std::string& axis) {
        auto it = axes_.find(axis);
        return it == axes_.end() ? 0.0f : it->second;
    };
    std::vector<engine::Ref<engine::OnScreenStick>> sticks;
    for (engine::OnScreenStick* s : engine::find_all<engine::OnScreenStick>()) {
        if (!s->enabled()) continue;
        // One matching axis is enough; the stick's other axis then reads 0 unless it has been set
        // too.
        const bool ours = axes_.count(s->horizontal_axis) || axes_.count(s->vertical_axis);
        if (!ours) continue;
        const engine::vec2 v(s->horizontal_axis.empty() ? 0.0f : value(s->horizontal_axis),
                             s->vertical_axis.empty() ? 0.0f : value(s->vertical_axis));
        s->hold(v);
        sticks.emplace_back(s);
    }
    // Runs before the list is replaced: a stick held by the last call but since disabled or no
    // longer driven would otherwise stay deflected.
    for (auto& s : sticks_)
        if (s && std::find(sticks.begin(), sticks.end(), s) == sticks.end()) s->release();
    sticks_ = std::move(sticks);
    std::vector<engine::Ref<engine::OnScreenButton>> pressed;
    for (engine::OnScreenButton* b : engine::find_all<engine::OnScreenButton>()) {
        auto it = buttons_.find(b->button);
        if (!b->enabled() || it == buttons_.end()) continue;
        if (it->second) {
            b->hold();
            pressed.emplace_back(b);
        } else {
            b->release();
        }
    }
    for (auto& b : pressed_)
        if (b && std::find(pressed.begin(), pressed.end(), b) == pressed.end()) b->release();
    pressed_ = std::move(pressed);
}

void PilotHands::let_go() {
    if (!engine::Engine::exists()) {
        forget();
        return;
    }
    engine::Input& in = engine::Engine::current().input();
    // What the player's own devices hold stays held: a key pressed to take over counts.
    auto* devices = engine::Engine::current().find_subsystem<engine::PlayerDevices>();
    for (auto& [name, value] : axes_) in.set_axis(name, devices ? devices->mixer().written_axis(name) : 0.0f);
    for (auto& [name, held] : buttons_)
        if (held && !(devices && devices->mixer().holds(name))) in.set_button(name, false);
    for (auto& [path, held] : held_)
        if (held)
            if (engine::Button* b = button_at(path)) b->release();
    for (auto& s : sticks_)
        if (s) s->release();
    for (auto& b : pressed_)
        if (b) b->release();
    // Comes last because the loops above read the records it clears.
    forget();
}

void PilotHands::forget() {
    axes_.clear();
    buttons_.clear();
    held_.clear();
    sticks_.clear();
    pressed_.clear();
}
