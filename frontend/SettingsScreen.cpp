/*
 * Edits the live settings from a panel of sliders, toggles and key rows. A change is made on a
 * copy of the settings (Reset starts from the defaults), handed to apply_settings, and then the
 * widgets are redrawn from the live settings, so they take effect at once. The file is written
 * only by Back, which compares the settings' JSON text with the text Open took. Rebinding is
 * asynchronous: capture arms the input devices, and key_pressed or pad_pressed finishes the job
 * later. At most one capture is pending, tracked by capturing_ and capture_slot_, and most
 * operations stop it first.
 */
#include "frontend/SettingsScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/live_settings.h"
#include "engine/input/player_devices.h"
#include "engine/platform/settings.h"
#include "engine/ui/ui.h"

SKYRUN_COMPONENT(SettingsScreen) {
    t.field("panel", &SettingsScreen::panel);
    t.field("hideOnOpen", &SettingsScreen::hideOnOpen);
    t.field("sliders", &SettingsScreen::sliders);
    t.field("sliderValues", &SettingsScreen::sliderValues);
    t.field("toggles", &SettingsScreen::toggles);
    t.field("kindButtons", &SettingsScreen::kindButtons);
    t.field("actionRows", &SettingsScreen::actionRows);
    t.field("status", &SettingsScreen::status);
    t.field("backButton", &SettingsScreen::backButton);
    t.op("Open", &SettingsScreen::Open);
    t.op("Back", &SettingsScreen::Back);
    t.op("Reset", &SettingsScreen::Reset);
    t.op("SliderMoved", &SettingsScreen::SliderMoved);
    t.op("Toggle", &SettingsScreen::Toggle);
    t.op("ChooseKind", &SettingsScreen::ChooseKind);
    t.op("Rebind", &SettingsScreen::Rebind);
    t.op("RebindSecond", &SettingsScreen::RebindSecond);
    t.op("RebindPad", &SettingsScreen::RebindPad);
}

using engine::BindingTarget;
using engine::Bindings;

namespace {

// These numbers are the positions in `sliders` and `sliderValues` and the argument of SliderMoved.
// The `values` array in fill() must keep the same order, and the entries before kRise are shown as
// percentages.
enum SliderIndex { kMaster, kMusic, kEffects, kRise, kFall, kDeadZone, kSensitivity, kCurve, kGhostOpacity, kSliderCount };
// Positions in `toggles` and the argument of Toggle. fill() draws everything up to kPauseUnfocused
// from one array of three flags, so those must stay first and in this order.
enum ToggleIndex { kFullscreen, kVsync, kPauseUnfocused, kPrompts, kInvertPitch, kSelfLevel, kGhost, kFrameCap, kToggleCount };

// "No cap", "30 fps", ...
std::string cap_name(int cap) { return cap > 0 ? std::to_string(cap) + " fps" : "No cap"; }

// The virtual button a key holds of its own ("Space" -> "Space", "7" -> "Alpha7"), or "".
std::string own_button(std::string_view key) {
    const auto code = engine::key_code_for_key_name(key);
    return code ? std::string(engine::key_name(*code)) : std::string();
}

// The test for an empty name matters: own_button gives "" for a key with no button, which would
// otherwise equal a nameless target.
bool is_own_button_of(const BindingTarget& t, std::string_view key) {
    return t.kind == BindingTarget::Kind::Button && !t.name.empty() && own_button(key) == t.name;
}

// Whether `key` drives `t` while `kind` is driven (player_devices.cpp feeds keys this way).
bool holds(const Bindings& b, std::string_view kind, std::string_view key, const BindingTarget& t) {
    const auto* list = b.key(kind, key);
    // An entry with an empty list differs from no entry: it also silences the key's own button. An
    // entry that lists other targets does not, so the last line still checks for it.
    if (list && list->empty()) return false;  // unbound altogether
    if (list && std::find(list->begin(), list->end(), t) != list->end()) return true;
    return is_own_button_of(t, key);
}

// The result is dereferenced directly, so the target text of every action in actions_of must be
// something parse_binding_target accepts.
BindingTarget target_of(const SettingsScreen::Action& a) { return *engine::parse_binding_target(a.target); }

// What `key` already does for `kind`, for the refusal; nullopt when it is free.
std::optional<std::string> used_for(const Bindings& b, std::string_view kind, std::string_view key) {
    // There are three cases. A list with targets names the first action it serves, or else its
    // first target as text; no entry at all leaves only the key's own button to check; an empty
    // list means the key was let go and is free. With no entry, "Space" for the aeroplane is its
    // own button and so gives "Throttle up".
    const auto& actions = SettingsScreen::actions_of(kind);
    const auto* list = b.key(kind, key);
    if (list && !list->empty()) {
        for (const BindingTarget& t : *list)
            for (const auto& a : actions)
                if (target_of(a) == t) return std::string(a.name);
        return engine::binding_target_text(list->front());
    }
    if (!list)
        for (const auto& a : actions)
            if (is_own_button_of(target_of(a), key)) return std::string(a.name);
    return std::nullopt;
}

// Sets a key's entry in a table, replacing any entry spelled in another case.
void put(engine::BindingTable& table, const std::string& key, std::vector<BindingTarget> targets) {
    // `key` must already be in canonical spelling, because only the stored names are converted
    // before the comparison.
    std::erase_if(table, [&](const auto& kv) { return engine::canonical_key_name(kv.first) == key; });
    table[key] = std::move(targets);
}

// The key `old_key` (or none) lets go of `t`, and `new_key` takes it: the kind's table alone.
void move_key(Bindings& b, const std::string& kind, const BindingTarget& t, const std::string& old_key,
              const std::string& new_key) {
    // The lookup creates the kind's table when it has none, so the change is stored for this kind
    // alone.
    engine::BindingTable& table = b.kinds[kind].keys;
    if (!old_key.empty()) {
        // `rest` is what the old key goes on doing. Moving "Throttle up" from Space to T leaves
        // Space with an empty list, since any non-empty list would still let Space press its own
        // button, and gives T the list {Space}.
        std::vector<BindingTarget> rest;
        // A key holding the target as its own button only lets go of it when it holds nothing.
        if (!is_own_button_of(t, old_key))
            if (const auto* list = b.key(kind, old_key)) {
                // Copied, not referenced: put() erases and rewrites entries in the table this list
                // may belong to.
                rest = *list;
                std::erase(rest, t);
            }
        put(table, old_key, std::move(rest));
    }
    // Replaces whatever entry the new key had, so the caller must first have checked with used_for
    // that it is free.
    put(table, new_key, {t});
}

// Pad inputs are plain text: a leading sign marks one direction of an axis, as in "-leftx", and a
// name without a sign is a button.
bool is_half(std::string_view input) { return !input.empty() && (input[0] == '+' || input[0] == '-'); }
bool is_trigger(std::string_view axis) { return axis == "lefttrigger" || axis == "righttrigger"; }

bool has(const std::vector<BindingTarget>* list, const BindingTarget& t) {
    return list && std::find(list->begin(), list->end(), t) != list->end();
}

// What a pad input already does for `kind`: the action it drives, else its first target.
std::optional<std::string> pad_used_for(const Bindings& b, std::string_view kind, const std::string& input) {
    std::vector<BindingTarget> driven;
    if (is_half(input)) {
        const std::string axis = input.substr(1);
        if (const auto* half = b.pad_axis(kind, input)) driven = *half;
        if (const auto* whole = b.pad_axis(kind, axis))
            for (const BindingTarget& u : *whole) {
                BindingTarget d = u;
                // A whole axis lists its targets as seen from the "+" side. With "leftx" on
                // +Horizontal, the "-leftx" half therefore drives -Horizontal. Targets that are
                // not axes have no direction to flip.
                if (u.kind == BindingTarget::Kind::Axis && input[0] == '-') d.sign = -u.sign;
                driven.push_back(d);
            }
    } else if (const auto* list = b.pad_button(kind, input)) {
        driven = *list;
    }
    if (driven.empty()) return std::nullopt;
    for (const BindingTarget& t : driven)
        for (const auto& a : SettingsScreen::actions_of(kind))
            if (target_of(a) == t) return std::string(a.name);
    return engine::binding_target_text(driven.front());
}

// `old_input` (or none) lets go of `t` and `new_input` takes it, in the kind's pad tables. A
// whole stick axis that drove `t` on one half keeps its other half as a half of its own.
void move_pad(Bindings& b, const std::string& kind, const BindingTarget& t, const std::string& old_input,
              const std::string& new_input) {
    engine::BindingSet& set = b.kinds[kind];
    // Reads the list in force for the kind and returns a copy, so it can be edited while `set`,
    // which is part of `b`, is being written. No entry reads as an empty list.
    auto effective = [&](const std::string& name, bool axis) {
        const auto* list = axis ? b.pad_axis(kind, name) : b.pad_button(kind, name);
        return list ? *list : std::vector<BindingTarget>{};
    };
    if (!old_input.empty() && !is_half(old_input)) {
        auto rest = effective(old_input, false);
        std::erase(rest, t);
        // The entry is stored even when nothing is left in it, as an explicit empty list rather
        // than a missing entry.
        set.pad_buttons[old_input] = std::move(rest);
    } else if (!old_input.empty()) {
        // The half's own entry and the whole axis can each hold the target, so both are cleaned in
        // turn.
        auto half = effective(old_input, true);
        if (has(&half, t)) {
            std::erase(half, t);
            set.pad_axes[old_input] = std::move(half);
        }
        const std::string axis = old_input.substr(1);
        auto whole = effective(axis, true);
        std::vector<BindingTarget> kept;
        bool changed = false;
        // Splits the whole axis. Say "leftx" holds +Horizontal and -Horizontal moves off "-leftx":
        // the flipped sign matches, "+leftx" receives +Horizontal in its own entry, and "leftx"
        // loses the target. Pushing the stick right still works as before.
        for (const BindingTarget& u : whole) {
            BindingTarget driven = u;
            if (u.kind == BindingTarget::Kind::Axis && old_input[0] == '-') driven.sign = -u.sign;
            if (driven == t) {
                changed = true;
                if (u.kind == BindingTarget::Kind::Axis) {
                    // The other half went the opposite way: it goes on doing so alone.
                    const std::string other = (old_input[0] == '-' ? "+" : "-") + axis;
                    // `u` is written from the "+" side, so it is already correct for a "+" half
                    // and needs its sign turned for a "-" half.
                    BindingTarget opposite = u;
                    if (other[0] == '-') opposite.sign = -u.sign;
                    auto other_list = effective(other, true);
                    other_list.push_back(opposite);
                    set.pad_axes[other] = std::move(other_list);
                }
            } else {
                kept.push_back(u);
            }
        }
        // Written only when a target was taken out, so an axis that was not involved gets no entry
        // of its own in this kind.
        if (changed) set.pad_axes[axis] = std::move(kept);
    }
    // Overwrites the new input's list; pad_pressed has refused inputs that already do something.
    if (is_half(new_input)) set.pad_axes[new_input] = {t};
    else set.pad_buttons[new_input] = {t};
}

std::string join(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : ", ") + p;
    return out;
}

// Rounds instead of truncating, so a float just under a whole percent does not show one too low.
std::string percent(float v) { return std::to_string(static_cast<int>(std::lround(v * 100))) + "%"; }

std::string rate(float v) {
    // Written as a negated test so that zero, negative values and NaN all read as "instant".
    if (!(v > 0)) return "instant";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f/s", v);
    return buf;
}

// A null widget gives a null label, which set_text ignores, so callers can pass unset references
// straight through.
engine::Text* label_of(const engine::Component* widget) {
    return widget ? widget->game_object().get_component_in_children<engine::Text>(true) : nullptr;
}

void set_text(engine::Text* t, const std::string& s) {
    if (t) t->text = s;
}

}  // namespace

// An action's position in its list is its identity elsewhere: the Rebind argument, the row it is
// drawn on and part of slot_id. The lists are static, so references and pointers into them stay
// valid. An unknown kind gets the empty list, which makes the index checks in the callers refuse
// every action.
const std::vector<SettingsScreen::Action>& SettingsScreen::actions_of(std::string_view kind) {
    static const std::vector<Action> aeroplane = {
        {"Pitch down", "+Mouse Y"}, {"Pitch up", "-Mouse Y"},        {"Roll left", "-Mouse X"},
        {"Roll right", "+Mouse X"}, {"Yaw left", "-Horizontal"},     {"Yaw right", "+Horizontal"},
        {"Throttle up", "Space"},   {"Throttle down", "C"},          {"Air brakes", "Fire1"},
        {"Restart", "Restart"},
    };
    static const std::vector<Action> helicopter = {
        {"Forward", "W"},     {"Back", "S"},         {"Lean left", "A"},  {"Lean right", "D"},
        {"Rotate left", "Q"}, {"Rotate right", "E"}, {"Lift up", "Space"}, {"Lift down", "C"},
        {"Restart", "Restart"},
    };
    static const std::vector<Action> car = {
        {"Accelerate", "+Vertical"},   {"Brake / reverse", "-Vertical"}, {"Steer left", "-Horizontal"},
        {"Steer right", "+Horizontal"}, {"Handbrake", "Space"}, {"Restart", "Restart"},
    };
    static const std::vector<Action> diver = {
        {"Forward", "+Vertical"}, {"Back", "-Vertical"}, {"Left", "-Horizontal"}, {"Right", "+Horizontal"},
        {"Restart", "Restart"}};
    static const std::vector<Action> none;
    if (kind == "aeroplane") return aeroplane;
    if (kind == "helicopter") return helicopter;
    if (kind == "car") return car;
    if (kind == "diver") return diver;
    return none;
}

// Tests each known key against the bindings instead of reading the tables, so keys that work
// through their own button are found too. The result follows the order of known_key_names.
std::vector<std::string> SettingsScreen::keys_of(const Bindings& b, std::string_view kind,
                                                 const BindingTarget& target) {
    std::vector<std::string> out;
    for (std::string_view k : engine::known_key_names())
        if (holds(b, kind, k, target)) out.emplace_back(k);
    return out;
}

// Lists axis halves first, "-" before "+", and buttons after them. pad_slot takes the first entry
// when nothing is remembered, so this order decides which input a row shows.
std::vector<std::string> SettingsScreen::pad_inputs_of(const Bindings& b, std::string_view kind,
                                                       const BindingTarget& target) {
    std::vector<std::string> out;
    for (std::string_view a : engine::known_pad_axes())
        for (const char* sign : {"-", "+"}) {
            const std::string half = sign + std::string(a);
            if (is_trigger(a) && half[0] == '-') continue;  // a trigger only goes one way
            // A half that does nothing is ruled out first. Otherwise it counts if its own entry
            // holds the target or if the whole axis drives it in that direction: a whole axis on
            // +Vertical makes its "-" half match -Vertical.
            if (pad_used_for(b, kind, half) && [&] {
                    if (has(b.pad_axis(kind, half), target)) return true;
                    const auto* whole = b.pad_axis(kind, a);
                    if (!whole) return false;
                    for (const BindingTarget& u : *whole) {
                        BindingTarget d = u;
                        if (u.kind == BindingTarget::Kind::Axis && half[0] == '-') d.sign = -u.sign;
                        if (d == target) return true;
                    }
                    return false;
                }())
                out.push_back(half);
        }
    for (std::string_view name : engine::known_pad_buttons())
        if (has(b.pad_button(kind, name), target)) out.emplace_back(name);
    return out;
}

namespace {
// The pointer refers to a static list in actions_of, so it outlives the call; null means that the
// kind has no action of that name.
const SettingsScreen::Action* find_action(std::string_view kind, std::string_view name) {
    for (const auto& a : SettingsScreen::actions_of(kind))
        if (a.name == name) return &a;
    return nullptr;
}
}  // namespace

// Matches the action by its displayed name, so changing a name in actions_of also changes what
// callers must pass. An unknown name gives an empty list.
std::vector<std::string> SettingsScreen::keys_for_action(const Bindings& b, std::string_view kind,
                                                         std::string_view action) {
    const Action* a = find_action(kind, action);
    return a ? keys_of(b, kind, target_of(*a)) : std::vector<std::string>{};
}

std::vector<std::string> SettingsScreen::pad_inputs_for_action(const Bindings& b, std::string_view kind,
                                                               std::string_view action) {
    const Action* a = find_action(kind, action);
    return a ? pad_inputs_of(b, kind, target_of(*a)) : std::vector<std::string>{};
}

std::string SettingsScreen::pad_input_label(std::string_view input) {
    static const std::pair<std::string_view, std::string_view> names[] = {
        {"a", "A"}, {"b", "B"}, {"x", "X"}, {"y", "Y"}, {"back", "Back"}, {"guide", "Guide"}, {"start", "Start"},
        {"leftstick", "LS click"}, {"rightstick", "RS click"}, {"leftshoulder", "LB"}, {"rightshoulder", "RB"},
        {"dpup", "D-pad up"}, {"dpdown", "D-pad down"}, {"dpleft", "D-pad left"}, {"dpright", "D-pad right"},
        {"-lefty", "LS up"}, {"+lefty", "LS down"}, {"-leftx", "LS left"}, {"+leftx", "LS right"},
        {"-righty", "RS up"}, {"+righty", "RS down"}, {"-rightx", "RS left"}, {"+rightx", "RS right"},
        {"+lefttrigger", "LT"}, {"+righttrigger", "RT"},
    };
    // An input missing from the table is shown under its raw name.
    for (auto& [in, label] : names)
        if (in == input) return std::string(label);
    return std::string(input);
}

// The kind is part of the id, so "car/2" and "diver/2" remember their inputs separately.
std::string SettingsScreen::slot_id(int action) const { return kind_ + "/" + std::to_string(action); }

// Merges the remembered order with the keys that really drive the action. With {T, C} remembered
// and {C, T, X} bound, the result is T, C: remembered keys come first if still bound, the others
// follow, and the row has room for two. A third key keeps working but is not listed.
std::vector<std::string> SettingsScreen::key_slots(int action) const {
    const auto& actions = actions_of(kind_);
    if (action < 0 || action >= static_cast<int>(actions.size())) return {};
    const auto keys = keys_of(engine::live_settings().bindings, kind_, target_of(actions[action]));
    // The order the player put them in this visit, then the rest in the known order.
    std::vector<std::string> out;
    if (auto it = slots_.find(slot_id(action)); it != slots_.end())
        for (const auto& k : it->second)
            if (std::find(keys.begin(), keys.end(), k) != keys.end()) out.push_back(k);
    for (const auto& k : keys)
        if (std::find(out.begin(), out.end(), k) == out.end()) out.push_back(k);
    if (out.size() > 2) out.resize(2);
    return out;
}

// The remembered input is used only while it still drives the action; after a reset, for example,
// a stale one is passed over for the first input found.
std::string SettingsScreen::pad_slot(int action) const {
    const auto& actions = actions_of(kind_);
    if (action < 0 || action >= static_cast<int>(actions.size())) return {};
    const auto inputs = pad_inputs_of(engine::live_settings().bindings, kind_, target_of(actions[action]));
    if (auto it = pad_slots_.find(slot_id(action)); it != pad_slots_.end())
        if (std::find(inputs.begin(), inputs.end(), it->second) != inputs.end()) return it->second;
    return inputs.empty() ? std::string() : inputs.front();
}

void SettingsScreen::Open() {
    stop_capture();
    const engine::Settings& s = engine::live_settings();
    // The text Back compares against. It must be taken before the player can change anything, or
    // that change would look like part of the opening state and not be saved.
    opened_ = engine::settings_to_json_text(s);
    // Remembered slots last for one visit. Cleared here, the rows start out in the known order of
    // keys and inputs.
    slots_.clear();
    pad_slots_.clear();
    set_unsaved(std::nullopt);
    // The key list starts on what the player is driving, when there is something.
    const std::string driving = engine::PlayerDevices::find_control_kind();
    // When nothing is being driven, kind_ keeps the choice it had.
    if (engine::is_control_kind(driving)) kind_ = driving;
    if (hideOnOpen) hideOnOpen->set_active(false);
    if (panel) panel->set_active(true);
    fill();
    show_status("");
}

// Holds the settings text as it stood when a save failed, or nothing. The Back label depends on
// it, so both are updated together.
void SettingsScreen::set_unsaved(std::optional<std::string> text) {
    unsaved_ = std::move(text);
    show_back();
}

void SettingsScreen::show_back() {
    // Back closes without saving only while nothing changed since the save failed.
    const bool gives_up = unsaved_ && *unsaved_ == engine::settings_to_json_text(engine::live_settings());
    set_text(label_of(backButton.get()), gives_up ? "Close unsaved" : "Back");
}

// Leaves the live settings alone, so changes that could not be saved stay in force after the panel
// is gone. Also brings back what Open hid.
void SettingsScreen::close() {
    stop_capture();
    set_unsaved(std::nullopt);
    if (panel) panel->set_active(false);
    if (hideOnOpen) hideOnOpen->set_active(true);
}

void SettingsScreen::Back() {
    stop_capture();
    const engine::Settings& s = engine::live_settings();
    const std::string now = engine::settings_to_json_text(s);
    const std::string& path = engine::live_settings_path();
    // After a failed save, Back again with nothing more changed lets the player go on.
    if (now == opened_ || path.empty() || (unsaved_ && *unsaved_ == now)) return close();
    std::string error;
    // On failure the panel stays open and the text is remembered, so the first Back reports the
    // reason and a second one with no change in between closes.
    if (!engine::save_settings(s, path, error)) {
        engine::log_error(error);
        set_unsaved(now);
        // On the panel the reason alone: the player knows what was being saved.
        constexpr std::string_view prefix = "settings: ";
        // The log has received the full message; only the panel's copy loses the prefix, and only
        // when it is there.
        show_status(error.starts_with(prefix) ? error.substr(prefix.size()) : error);
        return;
    }
    close();
}

void SettingsScreen::Reset() {
    stop_capture();
    // What this screen shows goes back to the defaults; the promo feed, which it does not
    // show, stays.
    engine::Settings defaults;
    defaults.promo = engine::live_settings().promo;
    // Applies the defaults without saving them. Back writes them later if they differ from the
    // opening state. Remembered slots need no clearing, because key_slots and pad_slot skip inputs
    // that no longer drive the action.
    engine::apply_settings(defaults);
    fill();
    show_status("Defaults restored");
}

void SettingsScreen::SliderMoved(int which) {
    // An index beyond the scene's list or an unset slider is ignored, since the value is read from
    // the slider itself.
    if (which < 0 || which >= kSliderCount || which >= static_cast<int>(sliders.size()) || !sliders[which]) return;
    stop_capture();
    const float v = sliders[which]->value();
    engine::Settings s = engine::live_settings();
    // Snaps the raw position to a step: 0.01 for volumes, 0.1 for ramps, sensitivity and curve,
    // 0.05 for dead zone and ghost opacity. A dead zone of 0.13 becomes 2.6, rounds to 3 and is
    // stored as 0.15.
    switch (which) {
        case kMaster: s.audio.master = std::round(v * 100) / 100; break;
        case kMusic: s.audio.music = std::round(v * 100) / 100; break;
        case kEffects: s.audio.effects = std::round(v * 100) / 100; break;
        case kRise: s.bindings.ramp_rise = std::round(v * 10) / 10; break;
        case kFall: s.bindings.ramp_fall = std::round(v * 10) / 10; break;
        case kDeadZone: s.bindings.pad_dead_zone = std::round(v * 20) / 20; break;
        case kSensitivity: s.bindings.pad_sensitivity = std::clamp(std::round(v * 10) / 10, 0.2f, 3.0f); break;
        case kCurve: s.bindings.pad_curve = std::clamp(std::round(v * 10) / 10, 1.0f, 3.0f); break;
        case kGhostOpacity: s.ghost.opacity = std::clamp(std::round(v * 20) / 20, 0.0f, 1.0f); break;
    }
    engine::apply_settings(s);
    // Puts the snapped value back on the slider and its label. It does so without notifying, so
    // this does not call SliderMoved again.
    fill();
    show_status("");
}

void SettingsScreen::Toggle(int which) {
    if (which < 0 || which >= kToggleCount) return;
    stop_capture();
    engine::Settings s = engine::live_settings();
    // Pitch turns round for aircraft; only the aeroplane holds a bank to level.
    if (which == kInvertPitch && kind_ != "aeroplane" && kind_ != "helicopter") return;
    if (which == kSelfLevel && kind_ != "aeroplane") return;
    if (which == kGhost) {
        // Off -> My best -> Autopilot -> Faster of the two -> Off.
        static const char* const shows[] = {"off", "best", "autopilot", "faster"};
        // A name not in the list leaves i at 4, and (4 + 1) % 4 = 1 picks "best", the same step as
        // from "off". From "faster", i is 3 and wraps to 0.
        size_t i = 0;
        while (i < 4 && s.ghost.show != shows[i]) ++i;
        s.ghost.show = shows[(i + 1) % 4];
    } else if (which == kFrameCap) {
        // No cap -> 30 -> 60 -> 120 -> no cap; a cap the list lacks goes back to none.
        const auto* at = std::find(std::begin(engine::kFrameCaps), std::end(engine::kFrameCaps), s.window.frame_cap);
        s.window.frame_cap = at == std::end(engine::kFrameCaps) || at + 1 == std::end(engine::kFrameCaps) ? 0 : *(at + 1);
    } else if (which == kPrompts) {
        // Auto -> Keyboard -> Gamepad -> Auto.
        s.prompts = static_cast<engine::PromptChoice>((static_cast<int>(s.prompts) + 1) % 3);
    } else {
        // Pitch and levelling flags belong to the chosen kind, while the window flags are shared
        // by all of them.
        engine::BindingSet& set = s.bindings.kinds[kind_];
        // Self-levelling is the fallthrough: a new toggle needs its own case here or a branch
        // above, or pressing it would flip self_level.
        bool& flag = which == kFullscreen       ? s.window.fullscreen
                     : which == kVsync          ? s.window.vsync
                     : which == kPauseUnfocused ? s.window.pause_when_unfocused
                     : which == kInvertPitch    ? set.invert_pitch
                                                : set.self_level;
        flag = !flag;
    }
    engine::apply_settings(s);
    fill();
    show_status("");
}

void SettingsScreen::ChooseKind(int index) {
    const auto& kinds = engine::control_kinds();
    if (index < 0 || index >= static_cast<int>(kinds.size())) return;
    // Stopped before kind_ changes, because the pending action number refers to the old kind's
    // list.
    stop_capture();
    kind_ = std::string(kinds[index]);
    // Changes no setting, so only the parts that depend on the kind are redrawn, not the sliders
    // or the Back label.
    show_keys();
    show_flags();
    show_status("");
}

// The slot number tells capture what to wait for: 0 and 1 are the two keyboard places of a row, 2
// is the pad place.
void SettingsScreen::Rebind(int action) { capture(action, 0); }
void SettingsScreen::RebindSecond(int action) { capture(action, 1); }
void SettingsScreen::RebindPad(int action) { capture(action, 2); }

// Arms the devices and returns at once; the answer arrives in a callback. Starting a capture
// cancels the previous one, so pressing another row simply moves the wait there.
void SettingsScreen::capture(int action, int slot) {
    const auto& actions = actions_of(kind_);
    if (action < 0 || action >= static_cast<int>(actions.size())) return;
    stop_capture();
    capturing_ = action;
    capture_slot_ = slot;
    engine::Ref<SettingsScreen> self = this;
    const std::string kind = kind_;
    // The callbacks may run after the screen has gone or the wait has moved elsewhere. They act
    // only if the screen still exists and the action, slot and kind are the ones this capture
    // began with; otherwise the input is ignored.
    auto still = [self, kind, action, slot]() -> SettingsScreen* {
        SettingsScreen* me = self.get();
        if (!me || me->capturing_ != action || me->capture_slot_ != slot || me->kind_ != kind) return nullptr;
        return me;
    };
    auto& devices = engine::player_devices();
    if (slot < 2) {
        devices.capture_next_key([still, action, slot](const std::string& key) {
            if (SettingsScreen* me = still()) me->key_pressed(action, slot, key);
        });
        // Drawn after capturing_ and capture_slot_ are set, since show_keys uses them to put "..."
        // in the waiting place.
        show_keys();
        show_status("Press a key (Esc cancels)");
        return;
    }
    devices.capture_next_pad([still, action](const std::string& input) {
        if (SettingsScreen* me = still()) me->pad_pressed(action, input);
    });
    // The keyboard's Esc cancels; any other key is not a pad input and changes nothing.
    devices.capture_next_key([still, action, slot](const std::string& key) {
        SettingsScreen* me = still();
        if (!me) return;
        // Passed on as "b", which pad_pressed treats as cancel, so both ways of giving up share
        // one path.
        if (key == "Escape") return me->pad_pressed(action, "b");
        // The key has used up the one-shot key capture, so both captures are armed again from the
        // start.
        me->capture(action, slot);
    });
    show_keys();
    show_status("Press a button or move a stick (Esc cancels)");
}

void SettingsScreen::key_pressed(int action, int slot, const std::string& key) {
    // Cleared before any redraw, on every path, so the row stops showing "...".
    capturing_ = -1;
    if (auto* devices = engine::Engine::current().find_subsystem<engine::PlayerDevices>()) devices->cancel_pad_capture();
    const Action& a = actions_of(kind_)[action];
    // Escape always cancels, so it can never be bound from this screen.
    if (key == "Escape") {
        show_keys();
        show_status("");
        return;
    }
    engine::Settings s = engine::live_settings();
    // Also refuses a key the action already has, so a key cannot fill both places of a row. A
    // refusal ends the capture and leaves the bindings as they were.
    if (auto used = used_for(s.bindings, kind_, key)) {
        show_keys();
        show_status(key + " is already used for " + *used);
        return;
    }
    const BindingTarget t = target_of(a);
    // Read before the change is applied, because key_slots looks at the live settings. With Space
    // shown and T pressed for the second place, old_key is empty, so Space stays bound and T is
    // added; for the first place, T would replace Space.
    std::vector<std::string> shown = key_slots(action);
    const std::string old_key = slot < static_cast<int>(shown.size()) ? shown[slot] : std::string();
    move_key(s.bindings, kind_, t, old_key, key);
    engine::apply_settings(s);
    // A key set in the second place while the first is empty is appended, and so appears in the
    // first.
    if (slot < static_cast<int>(shown.size())) shown[slot] = key;
    else shown.push_back(key);
    // Remembered so that the row keeps the player's order instead of falling back to the known
    // order of keys.
    slots_[slot_id(action)] = shown;
    show_keys();
    show_back();
    show_status(std::string(a.name) + ": " + join(key_slots(action)));
}

void SettingsScreen::pad_pressed(int action, const std::string& input) {
    capturing_ = -1;
    // A pad capture arms the keyboard as well, so both are cancelled, whichever one answered.
    if (auto* devices = engine::Engine::current().find_subsystem<engine::PlayerDevices>()) {
        devices->cancel_pad_capture();
        devices->cancel_capture();
    }
    const Action& a = actions_of(kind_)[action];
    // These two cancel the capture, so neither can be bound here; the two tested next are refused
    // with a message instead.
    if (input == "b" || input == "start") {
        show_keys();
        show_status("");
        return;
    }
    if (input == "a" || input == "guide") {
        show_keys();
        show_status(pad_input_label(input) + " is kept for the menus");
        return;
    }
    engine::Settings s = engine::live_settings();
    if (auto used = pad_used_for(s.bindings, kind_, input)) {
        show_keys();
        show_status(pad_input_label(input) + " is already used for " + *used);
        return;
    }
    const BindingTarget t = target_of(a);
    // pad_slot still reads the old live settings here, which gives the input the row was showing.
    // Only that one is released; other inputs that drive the action keep doing so.
    move_pad(s.bindings, kind_, t, pad_slot(action), input);
    engine::apply_settings(s);
    pad_slots_[slot_id(action)] = input;
    show_keys();
    show_back();
    show_status(std::string(a.name) + ": " + pad_input_label(input));
}

void SettingsScreen::stop_capture() {
    // With no capture pending this does nothing, so any operation can call it first. It does not
    // redraw the rows.
    if (capturing_ < 0) return;
    capturing_ = -1;
    if (auto* devices = engine::Engine::current().find_subsystem<engine::PlayerDevices>()) {
        devices->cancel_capture();
        devices->cancel_pad_capture();
    }
}

void SettingsScreen::on_destroy() {
    // A pending "press a key" must not eat a key after the panel is gone.
    if (capturing_ >= 0 && engine::Engine::exists()) stop_capture();
}

void SettingsScreen::on_frame() {
    // Catches a fullscreen change made outside this panel. fill() records the new state in
    // shown_fullscreen_, so each change causes one redraw, not one per frame.
    if (panel && panel->active_self() && shown_fullscreen_ != engine::live_settings().window.fullscreen) fill();
}

namespace {
std::string times(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1fx", v);
    return buf;
}

// Compares with a small tolerance because the value is a float rounded to tenths. An exponent
// between the named ones is written out, so 1.5 gives "power 1.5".
std::string curve_name(float v) {
    if (std::abs(v - 1) < 0.01f) return "linear";
    if (std::abs(v - 2) < 0.01f) return "squared";
    if (std::abs(v - 3) < 0.01f) return "cubic";
    char buf[32];
    std::snprintf(buf, sizeof buf, "power %.1f", v);
    return buf;
}
}  // namespace

// Redraws everything from the live settings. Missing widgets are skipped one by one, so a scene
// may have a slider without a value label or the reverse.
void SettingsScreen::fill() {
    const engine::Settings& s = engine::live_settings();
    const engine::Bindings& b = s.bindings;
    // Must follow the order of SliderIndex; a slider added there needs its value here at the same
    // position.
    const float values[kSliderCount] = {s.audio.master, s.audio.music,    s.audio.effects,   b.ramp_rise,
                                        b.ramp_fall,    b.pad_dead_zone, b.pad_sensitivity, b.pad_curve,
                                        s.ghost.opacity};
    for (int i = 0; i < kSliderCount; ++i) {
        if (i < static_cast<int>(sliders.size()) && sliders[i]) sliders[i]->set_value_without_notify(values[i]);
        if (i >= static_cast<int>(sliderValues.size())) continue;
        // Picks the unit by slider: a dead zone of 0.15 reads "15%", a sensitivity of 1.5 reads
        // "1.5x", and a rise of 2.5 reads "2.5/s".
        const std::string shown = i < kRise || i == kDeadZone || i == kGhostOpacity ? percent(values[i])
                                  : i == kSensitivity        ? times(values[i])
                                  : i == kCurve              ? curve_name(values[i])
                                                             : rate(values[i]);
        set_text(sliderValues[i].get(), shown);
    }
    const bool flags[kPauseUnfocused + 1] = {s.window.fullscreen, s.window.vsync, s.window.pause_when_unfocused};
    shown_fullscreen_ = s.window.fullscreen;
    for (int i = 0; i <= kPauseUnfocused && i < static_cast<int>(toggles.size()); ++i)
        set_text(label_of(toggles[i].get()), flags[i] ? "ON" : "OFF");
    static const char* const prompt_names[] = {"Auto", "Keyboard", "Gamepad"};
    if (kPrompts < static_cast<int>(toggles.size()))
        set_text(label_of(toggles[kPrompts].get()), prompt_names[static_cast<int>(s.prompts) % 3]);
    // An unknown name is shown as "Off", which agrees with Toggle stepping from it to "best".
    if (kGhost < static_cast<int>(toggles.size()))
        set_text(label_of(toggles[kGhost].get()), s.ghost.show == "best"        ? "My best"
                                                  : s.ghost.show == "autopilot" ? "Autopilot"
                                                  : s.ghost.show == "faster"    ? "Faster of the two"
                                                                                : "Off");
    if (kFrameCap < static_cast<int>(toggles.size())) set_text(label_of(toggles[kFrameCap].get()), cap_name(s.window.frame_cap));
    show_keys();
    show_flags();
    show_back();
}

void SettingsScreen::show_flags() {
    const engine::Bindings& b = engine::live_settings().bindings;
    // The same kinds that Toggle accepts for each flag. The two must change together, or a visible
    // button would do nothing.
    const std::pair<int, bool> rows[] = {{kInvertPitch, kind_ == "aeroplane" || kind_ == "helicopter"},
                                         {kSelfLevel, kind_ == "aeroplane"}};
    for (auto [i, shown] : rows) {
        if (i >= static_cast<int>(toggles.size()) || !toggles[i]) continue;
        engine::GameObject& g = toggles[i]->game_object();
        // Hiding the focused button would leave the focus nowhere: it goes back to the kinds.
        g.set_active(shown);
        const bool on = i == kInvertPitch ? b.inverts_pitch(kind_) : b.self_levels(kind_);
        set_text(label_of(toggles[i].get()), std::string(i == kInvertPitch ? "Invert pitch: " : "Self-levelling: ") +
                                                 (on ? "ON" : "OFF"));
    }
}

void SettingsScreen::show_keys() {
    const auto& kinds = engine::control_kinds();
    // The chosen kind wears the gold of the level buttons; the rest keep their scene look.
    if (kind_looks_.empty())
        for (auto& b : kindButtons) {
            auto* img = b ? b->get_component<engine::Image>() : nullptr;
            kind_looks_.emplace_back(img ? img->sprite : engine::Sprite{}, img ? img->color : engine::vec4(1));
        }
    for (size_t i = 0; i < kindButtons.size() && i < kinds.size() && i < kind_looks_.size(); ++i)
        if (engine::Button* b = kindButtons[i].get())
            if (auto* img = b->get_component<engine::Image>()) {
                const bool chosen = kinds[i] == kind_;
                img->sprite = chosen ? engine::Sprite{"level_button"} : kind_looks_[i].first;
                img->color = chosen ? engine::vec4(1) : kind_looks_[i].second;
            }
    const auto& actions = actions_of(kind_);
    // Row i shows action i, and rows past the end of the list are hidden: the car's six actions
    // use rows 0 to 5. An action beyond the last row would not appear.
    for (size_t i = 0; i < actionRows.size(); ++i) {
        engine::GameObject* row = actionRows[i].get();
        if (!row) continue;
        const bool used = i < actions.size();
        row->set_active(used);
        if (!used) continue;
        if (auto* name = row->find_child("Name"))
            set_text(name->get_component<engine::Text>(), std::string(actions[i].name));
        const auto keys = key_slots(static_cast<int>(i));
        const std::string pad = pad_slot(static_cast<int>(i));
        const bool waiting = capturing_ == static_cast<int>(i);
        // Waiting takes precedence over the bound input, so only the place being captured shows
        // "...".
        const std::string shown[3] = {
            waiting && capture_slot_ == 0 ? "..." : keys.size() > 0 ? keys[0] : "(none)",
            waiting && capture_slot_ == 1 ? "..." : keys.size() > 1 ? keys[1] : "-",
            waiting && capture_slot_ == 2 ? "..." : pad.empty() ? "-" : pad_input_label(pad)};
        const char* slots[3] = {"Key1", "Key2", "Pad"};
        for (int k = 0; k < 3; ++k)
            if (auto* slot = row->find_child(slots[k])) set_text(label_of(slot->get_component<engine::Button>()), shown[k]);
    }
}

// An empty text clears the line, which is how the operations remove an old message.
void SettingsScreen::show_status(const std::string& text) { set_text(status.get(), text); }
