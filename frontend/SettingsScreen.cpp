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
}

using engine::BindingTarget;
using engine::Bindings;

namespace {

enum SliderIndex { kMaster, kMusic, kEffects, kRise, kFall, kSliderCount };
enum ToggleIndex { kFullscreen, kVsync, kPauseUnfocused, kPrompts, kToggleCount };

// The virtual button a key holds of its own ("Space" -> "Space", "7" -> "Alpha7"), or "".
std::string own_button(std::string_view key) {
    const auto code = engine::key_code_for_key_name(key);
    return code ? std::string(engine::key_name(*code)) : std::string();
}

bool is_own_button_of(const BindingTarget& t, std::string_view key) {
    return t.kind == BindingTarget::Kind::Button && !t.name.empty() && own_button(key) == t.name;
}

// Whether `key` drives `t` while `kind` is driven (player_devices.cpp feeds keys this way).
bool holds(const Bindings& b, std::string_view kind, std::string_view key, const BindingTarget& t) {
    const auto* list = b.key(kind, key);
    if (list && list->empty()) return false;  // unbound altogether
    if (list && std::find(list->begin(), list->end(), t) != list->end()) return true;
    return is_own_button_of(t, key);
}

BindingTarget target_of(const SettingsScreen::Action& a) { return *engine::parse_binding_target(a.target); }

// What `key` already does for `kind`, for the refusal; nullopt when it is free.
std::optional<std::string> used_for(const Bindings& b, std::string_view kind, std::string_view key) {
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
    std::erase_if(table, [&](const auto& kv) { return engine::canonical_key_name(kv.first) == key; });
    table[key] = std::move(targets);
}

void move_action(Bindings& b, const std::string& kind, const BindingTarget& t, const std::string& new_key) {
    std::vector<std::pair<std::string, std::vector<BindingTarget>>> losing;
    for (const std::string& k : SettingsScreen::keys_of(b, kind, t)) {
        std::vector<BindingTarget> rest;
        // A key holding the target as its own button only lets go of it when it holds nothing.
        if (!is_own_button_of(t, k)) {
            rest = *b.key(kind, k);
            std::erase(rest, t);
        }
        losing.emplace_back(k, std::move(rest));
    }
    engine::BindingTable& table = b.kinds[kind].keys;
    for (auto& [k, rest] : losing) put(table, k, std::move(rest));
    put(table, new_key, {t});
}

std::string join(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : ", ") + p;
    return out;
}

std::string percent(float v) { return std::to_string(static_cast<int>(std::lround(v * 100))) + "%"; }

std::string rate(float v) {
    if (!(v > 0)) return "instant";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f/s", v);
    return buf;
}

engine::Text* label_of(const engine::Component* widget) {
    return widget ? widget->game_object().get_component_in_children<engine::Text>(true) : nullptr;
}

void set_text(engine::Text* t, const std::string& s) {
    if (t) t->text = s;
}

}  // namespace

const std::vector<SettingsScreen::Action>& SettingsScreen::actions_of(std::string_view kind) {
    static const std::vector<Action> aeroplane = {
        {"Pitch down", "+Mouse Y"}, {"Pitch up", "-Mouse Y"},        {"Roll left", "-Mouse X"},
        {"Roll right", "+Mouse X"}, {"Yaw left", "-Horizontal"},     {"Yaw right", "+Horizontal"},
        {"Throttle up", "Space"},   {"Throttle down", "C"},          {"Air brakes", "Fire1"},
    };
    static const std::vector<Action> helicopter = {
        {"Forward", "W"},     {"Back", "S"},         {"Lean left", "A"},  {"Lean right", "D"},
        {"Rotate left", "Q"}, {"Rotate right", "E"}, {"Lift up", "Space"}, {"Lift down", "C"},
    };
    static const std::vector<Action> car = {
        {"Accelerate", "+Vertical"},   {"Brake / reverse", "-Vertical"}, {"Steer left", "-Horizontal"},
        {"Steer right", "+Horizontal"}, {"Handbrake", "Space"},
    };
    static const std::vector<Action> diver = {
        {"Forward", "+Vertical"}, {"Back", "-Vertical"}, {"Left", "-Horizontal"}, {"Right", "+Horizontal"}};
    static const std::vector<Action> none;
    if (kind == "aeroplane") return aeroplane;
    if (kind == "helicopter") return helicopter;
    if (kind == "car") return car;
    if (kind == "diver") return diver;
    return none;
}

std::vector<std::string> SettingsScreen::keys_of(const Bindings& b, std::string_view kind,
                                                 const BindingTarget& target) {
    std::vector<std::string> out;
    for (std::string_view k : engine::known_key_names())
        if (holds(b, kind, k, target)) out.emplace_back(k);
    return out;
}

void SettingsScreen::Open() {
    stop_capture();
    const engine::Settings& s = engine::live_settings();
    opened_ = engine::settings_to_json_text(s);
    set_unsaved(std::nullopt);
    // The key list starts on what the player is driving, when there is something.
    const std::string driving = engine::PlayerDevices::find_control_kind();
    if (engine::is_control_kind(driving)) kind_ = driving;
    if (hideOnOpen) hideOnOpen->set_active(false);
    if (panel) panel->set_active(true);
    fill();
    show_status("");
}

void SettingsScreen::set_unsaved(std::optional<std::string> text) {
    unsaved_ = std::move(text);
    show_back();
}

void SettingsScreen::show_back() {
    // Back closes without saving only while nothing changed since the save failed.
    const bool gives_up = unsaved_ && *unsaved_ == engine::settings_to_json_text(engine::live_settings());
    set_text(label_of(backButton.get()), gives_up ? "Close unsaved" : "Back");
}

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
    if (!engine::save_settings(s, path, error)) {
        engine::log_error(error);
        set_unsaved(now);
        // On the panel the reason alone: the player knows what was being saved.
        constexpr std::string_view prefix = "settings: ";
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
    engine::apply_settings(defaults);
    fill();
    show_status("Defaults restored");
}

void SettingsScreen::SliderMoved(int which) {
    if (which < 0 || which >= kSliderCount || which >= static_cast<int>(sliders.size()) || !sliders[which]) return;
    stop_capture();
    const float v = sliders[which]->value();
    engine::Settings s = engine::live_settings();
    switch (which) {
        case kMaster: s.audio.master = std::round(v * 100) / 100; break;
        case kMusic: s.audio.music = std::round(v * 100) / 100; break;
        case kEffects: s.audio.effects = std::round(v * 100) / 100; break;
        case kRise: s.bindings.ramp_rise = std::round(v * 10) / 10; break;
        case kFall: s.bindings.ramp_fall = std::round(v * 10) / 10; break;
    }
    engine::apply_settings(s);
    fill();
    show_status("");
}

void SettingsScreen::Toggle(int which) {
    if (which < 0 || which >= kToggleCount) return;
    stop_capture();
    engine::Settings s = engine::live_settings();
    if (which == kPrompts) {
        // Auto -> Keyboard -> Gamepad -> Auto.
        s.prompts = static_cast<engine::PromptChoice>((static_cast<int>(s.prompts) + 1) % 3);
    } else {
        bool& flag = which == kFullscreen ? s.window.fullscreen
                     : which == kVsync    ? s.window.vsync
                                          : s.window.pause_when_unfocused;
        flag = !flag;
    }
    engine::apply_settings(s);
    fill();
    show_status("");
}

void SettingsScreen::ChooseKind(int index) {
    const auto& kinds = engine::control_kinds();
    if (index < 0 || index >= static_cast<int>(kinds.size())) return;
    stop_capture();
    kind_ = std::string(kinds[index]);
    show_keys();
    show_status("");
}

void SettingsScreen::Rebind(int action) {
    const auto& actions = actions_of(kind_);
    if (action < 0 || action >= static_cast<int>(actions.size())) return;
    stop_capture();
    capturing_ = action;
    engine::Ref<SettingsScreen> self = this;
    const std::string kind = kind_;
    engine::player_devices().capture_next_key([self, kind, action](const std::string& key) {
        SettingsScreen* me = self.get();
        if (!me || me->capturing_ != action || me->kind_ != kind) return;
        me->key_pressed(action, key);
    });
    show_keys();
    show_status("Press a key (Esc cancels)");
}

void SettingsScreen::key_pressed(int action, const std::string& key) {
    capturing_ = -1;
    const Action& a = actions_of(kind_)[action];
    if (key == "Escape") {
        show_keys();
        show_status("");
        return;
    }
    engine::Settings s = engine::live_settings();
    if (auto used = used_for(s.bindings, kind_, key)) {
        show_keys();
        show_status(key + " is already used for " + *used);
        return;
    }
    const BindingTarget t = target_of(a);
    move_action(s.bindings, kind_, t, key);
    engine::apply_settings(s);
    show_keys();
    show_back();
    show_status(std::string(a.name) + ": " + join(keys_of(engine::live_settings().bindings, kind_, t)));
}

void SettingsScreen::stop_capture() {
    if (capturing_ < 0) return;
    capturing_ = -1;
    if (auto* devices = engine::Engine::current().find_subsystem<engine::PlayerDevices>()) devices->cancel_capture();
}

void SettingsScreen::on_destroy() {
    // A pending "press a key" must not eat a key after the panel is gone.
    if (capturing_ >= 0 && engine::Engine::exists()) stop_capture();
}

void SettingsScreen::on_frame() {
    if (panel && panel->active_self() && shown_fullscreen_ != engine::live_settings().window.fullscreen) fill();
}

void SettingsScreen::fill() {
    const engine::Settings& s = engine::live_settings();
    const float values[kSliderCount] = {s.audio.master, s.audio.music, s.audio.effects, s.bindings.ramp_rise,
                                        s.bindings.ramp_fall};
    for (int i = 0; i < kSliderCount; ++i) {
        if (i < static_cast<int>(sliders.size()) && sliders[i]) sliders[i]->set_value_without_notify(values[i]);
        if (i < static_cast<int>(sliderValues.size()))
            set_text(sliderValues[i].get(), i < kRise ? percent(values[i]) : rate(values[i]));
    }
    const bool flags[kPrompts] = {s.window.fullscreen, s.window.vsync, s.window.pause_when_unfocused};
    shown_fullscreen_ = s.window.fullscreen;
    for (int i = 0; i < kPrompts && i < static_cast<int>(toggles.size()); ++i)
        set_text(label_of(toggles[i].get()), flags[i] ? "ON" : "OFF");
    static const char* const prompt_names[] = {"Auto", "Keyboard", "Gamepad"};
    if (kPrompts < static_cast<int>(toggles.size()))
        set_text(label_of(toggles[kPrompts].get()), prompt_names[static_cast<int>(s.prompts) % 3]);
    show_keys();
    show_back();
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
    const Bindings& bindings = engine::live_settings().bindings;
    for (size_t i = 0; i < actionRows.size(); ++i) {
        engine::GameObject* row = actionRows[i].get();
        if (!row) continue;
        const bool used = i < actions.size();
        row->set_active(used);
        if (!used) continue;
        if (auto* name = row->find_child("Name"))
            set_text(name->get_component<engine::Text>(), std::string(actions[i].name));
        std::string keys;
        if (capturing_ == static_cast<int>(i)) keys = "...";
        else {
            keys = join(keys_of(bindings, kind_, target_of(actions[i])));
            if (keys.empty()) keys = "(none)";
        }
        if (auto* shown = row->find_child("Keys")) set_text(shown->get_component<engine::Text>(), keys);
    }
}

void SettingsScreen::show_status(const std::string& text) { set_text(status.get(), text); }
