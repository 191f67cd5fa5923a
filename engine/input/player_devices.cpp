#include "engine/input/player_devices.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/recording.h"
#include "engine/core/registry.h"
#include "engine/input/on_screen_controls.h"
#include "engine/input/input.h"

namespace engine {

namespace {

// Keys the UI reads while a modal group is up.
bool is_nav_key(const std::string& k) {
    // Keep in step with action_of_key: a key it maps but this list lacks would reach both the menu
    // and the game. Space is left out because it belongs to the menu only at times, and feed_keys
    // tests it apart.
    return k == "Up" || k == "Down" || k == "Left" || k == "Right" || k == "Tab" || k == "Return" ||
           k == "Keypad Enter" || k == "Escape";
}

std::optional<UiAction> action_of_key(const std::string& k, bool shift, bool space_presses) {
    if (k == "Up") return UiAction::Up;
    if (k == "Down") return UiAction::Down;
    if (k == "Left") return UiAction::Left;
    if (k == "Right") return UiAction::Right;
    if (k == "Tab") return shift ? UiAction::Previous : UiAction::Next;
    if (k == "Return" || k == "Keypad Enter") return UiAction::Press;
    if (k == "Space" && space_presses) return UiAction::Press;
    if (k == "Escape") return UiAction::Back;
    return std::nullopt;
}

// A controller button as the key it stands for in menus and shortcuts.
const char* key_of_pad_button(std::string_view b) {
    if (b == "a") return "Return";
    if (b == "b" || b == "start") return "Escape";
    if (b == "dpup") return "Up";
    if (b == "dpdown") return "Down";
    if (b == "dpleft") return "Left";
    if (b == "dpright") return "Right";
    // ui_actions builds a string straight from this result, so only names that pass
    // is_pad_nav_button may be sent there.
    return nullptr;
}

bool is_pad_nav_button(std::string_view b) { return key_of_pad_button(b) != nullptr; }

bool is_stick_axis(std::string_view a) { return a == "leftx" || a == "lefty" || a == "rightx" || a == "righty"; }

}  // namespace

const char* prompt_choice_name(PromptChoice c) {
    switch (c) {
        case PromptChoice::Keyboard: return "keyboard";
        case PromptChoice::Gamepad: return "gamepad";
        default: return "auto";
    }
}

PlayerDevices& player_devices() { return Engine::current().subsystem<PlayerDevices>(); }

void PlayerDevices::set_bindings(const Bindings& b) {
    bindings_ = b;
    ++bindings_generation_;
}

namespace {
bool same_pads(const std::vector<PadState>& x, const std::vector<PadState>& y) {
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (x[i].buttons != y[i].buttons || x[i].axes != y[i].axes) return false;
    return true;
}

// A button went down, or an axis went past half way, since `before`: a press, not a drift.
bool pad_pressed(const std::vector<PadState>& now, const std::vector<PadState>& before) {
    for (size_t p = 0; p < now.size(); ++p) {
        const PadState* was = p < before.size() ? &before[p] : nullptr;
        for (auto& [b, down] : now[p].buttons) {
            if (!down) continue;
            if (!was) return true;
            auto it = was->buttons.find(b);
            if (it == was->buttons.end() || !it->second) return true;
        }
        for (auto& [a, v] : now[p].axes) {
            if (std::abs(v) < 0.5f) continue;
            float old = 0;
            if (was)
                if (auto it = was->axes.find(a); it != was->axes.end()) old = it->second;
            if (std::abs(old) < 0.5f) return true;
        }
    }
    return false;
}

std::vector<std::string> split(const std::string& s, char sep) {
    // Starts with one empty piece, so "" gives one piece and "a;" gives two. pads_from_event
    // relies on this to count pads that hold nothing.
    std::vector<std::string> out(1);
    for (char c : s) {
        if (c == sep) out.emplace_back();
        else out.back() += c;
    }
    return out;
}
}  // namespace

void PlayerDevices::set_pads(std::vector<PadState> pads) {
    if (InputRecorder* r = input_recorder(); r && !same_pads(pads, pads_)) r->note(pads_event(pads));
    const bool pressed = pad_pressed(pads, pads_);
    if (pressed) last_device_ = PlayerDevice::Gamepad;
    pads_ = std::move(pads);
    if (pressed && waiting_to_resume()) {
        // Resumes; the button does not count as pressed on the menus as well.
        last_pads_ = pads_;
        resume_after_focus();
    }
}

void PlayerDevices::set_view_size(vec2 window) {
    if (InputRecorder* r = input_recorder(); r && window != window_)
        r->note({InputEventKind::ViewSize, {}, {}, {}, {window.x, window.y}});
    window_ = window;
}

namespace {
void note_pointer(InputEventKind kind, int id, vec2 p) {
    if (InputRecorder* r = input_recorder()) r->note({kind, {}, {}, id, {p.x, p.y}});
}
}  // namespace

void PlayerDevices::pointer_down(int id, vec2 p) {
    note_pointer(InputEventKind::PointerDown, id, p);
    // A click on the paused screen resumes and presses nothing under it.
    if (waiting_to_resume()) {
        last_device_ = PlayerDevice::Pointer;
        return resume_after_focus();
    }
    // Hit-tested before the device changes: a press where a hidden control sits brings the
    // controls back and moves nothing.
    pointers_.down(id, p, window_);
    last_device_ = PlayerDevice::Pointer;
}

// A pointer that holds nothing moves nothing: hovering is not noted.
void PlayerDevices::pointer_move(int id, vec2 p) {
    if (!pointers_.active(id)) return;
    note_pointer(InputEventKind::PointerMove, id, p);
    pointers_.move(id, p, window_);
}

void PlayerDevices::pointer_up(int id, vec2 p) {
    if (!pointers_.active(id)) return;
    note_pointer(InputEventKind::PointerUp, id, p);
    pointers_.up(id, p, window_);
}

void PlayerDevices::cancel_pointers() {
    if (!pointers_.any()) return;
    if (InputRecorder* r = input_recorder()) r->note({InputEventKind::CancelPointers, {}, {}, {}, {}});
    pointers_.cancel_all();
}

// Pads are parted by ';' and names by ',', while the axis values run on through all pads in the
// order of their names. Two pads, the first holding "a" with leftx at 0.5 and the second idle with
// leftx at 0, give "a;", "leftx;leftx", the numbers 0.5 and 0, and a count of 2. Buttons that are
// not held are dropped.
InputEvent pads_event(const std::vector<PadState>& pads) {
    InputEvent e{InputEventKind::Pads, {}, {}, {}, {}};
    for (size_t i = 0; i < pads.size(); ++i) {
        if (i) e.a += ';', e.b += ';';
        bool first = true;
        for (const auto& [name, held] : pads[i].buttons)
            if (held) e.a += (first ? "" : ",") + name, first = false;
        first = true;
        for (const auto& [name, v] : pads[i].axes) {
            e.b += (first ? "" : ",") + name, first = false;
            e.numbers.push_back(v);
        }
    }
    // One pad and none: told apart by the count, not by the text.
    e.arg = static_cast<int>(pads.size());
    return e;
}

// The reverse of pads_from_event's partner above, strict about counts: both texts must split into
// as many pieces as there are pads. On false, `out` may already hold the pads read so far, so the
// caller must not use it.
bool pads_from_event(const InputEvent& e, std::vector<PadState>& out) {
    out.clear();
    if (e.kind != InputEventKind::Pads || !e.arg || *e.arg < 0 || *e.arg > 16) return false;
    if (*e.arg == 0) return e.a.empty() && e.b.empty() && e.numbers.empty();
    const auto buttons = split(e.a, ';'), axes = split(e.b, ';');
    if (buttons.size() != size_t(*e.arg) || axes.size() != size_t(*e.arg)) return false;
    size_t v = 0;
    for (int i = 0; i < *e.arg; ++i) {
        PadState p;
        if (!buttons[size_t(i)].empty())
            for (auto& b : split(buttons[size_t(i)], ',')) p.buttons[b] = true;
        if (!axes[size_t(i)].empty())
            for (auto& a : split(axes[size_t(i)], ',')) {
                if (v >= e.numbers.size()) return false;
                p.axes[a] = e.numbers[v++];
            }
        out.push_back(std::move(p));
    }
    // Numbers left over mean the names and values do not belong together.
    return v == e.numbers.size();
}

void PlayerDevices::key_down(std::string_view key_name) {
    const std::string n = canonical_key_name(key_name);
    if (n.empty() || held_.count(n)) return;
    if (waiting_to_resume()) {
        // The key only wakes the game: it is never held, so its release does nothing either.
        if (InputRecorder* r = input_recorder()) r->note({InputEventKind::KeyDown, n, {}, {}, {}});
        last_device_ = PlayerDevice::Keyboard;
        resume_after_focus();
        return;
    }
    held_.insert(n);
    tapped_.insert(n);
    last_device_ = PlayerDevice::Keyboard;
    went_down_.push_back(n);
    if (InputRecorder* r = input_recorder()) r->note({InputEventKind::KeyDown, n, {}, {}, {}});
}

void PlayerDevices::key_up(std::string_view key_name) {
    const std::string n = canonical_key_name(key_name);
    // Only held_ is touched: tapped_ must outlive the release until feed_keys has read it.
    if (n.empty() || !held_.erase(n)) return;
    if (InputRecorder* r = input_recorder()) r->note({InputEventKind::KeyUp, n, {}, {}, {}});
}

bool PlayerDevices::key_held(std::string_view key_name) const { return held_.count(canonical_key_name(key_name)) > 0; }

void PlayerDevices::release_all_keys() {
    if (InputRecorder* r = input_recorder(); r && !(held_.empty() && tapped_.empty() && went_down_.empty()))
        r->note({InputEventKind::ReleaseAllKeys, {}, {}, {}, {}});
    held_.clear();
    tapped_.clear();
    went_down_.clear();
}

void PlayerDevices::focus_lost(bool pause_game) {
    if (InputRecorder* r = input_recorder()) r->note({InputEventKind::FocusLost, {}, {}, pause_game ? 1 : 0, {}});
    release_all_keys();
    focus_back_ = false;
    if (!pause_game || paused_by_focus_) return;
    Engine& e = Engine::current();
    saved_scale_ = e.time().scale;
    saved_audio_paused_ = e.audio_paused();
    e.set_time_scale(0);
    e.set_audio_paused(true);
    paused_by_focus_ = true;
}

void PlayerDevices::focus_regained() {
    if (!paused_by_focus_ || focus_back_) return;
    if (InputRecorder* r = input_recorder()) r->note({InputEventKind::FocusRegained, {}, {}, {}, {}});
    // Still paused: the player is back when they press something, as the screen asks.
    focus_back_ = true;
}

void PlayerDevices::resume_after_focus() {
    if (!paused_by_focus_) return;
    paused_by_focus_ = false;
    focus_back_ = false;
    // Something in the game may have changed them meanwhile; then its word stands.
    Engine& e = Engine::current();
    if (e.time().scale == 0) e.set_time_scale(saved_scale_);
    if (e.audio_paused()) e.set_audio_paused(saved_audio_paused_);
}

const std::string& PlayerDevices::late_control_kind() {
    if (late_kind_frame_ != time().frame) {
        late_kind_frame_ = time().frame;
        late_kind_ = find_control_kind();
    }
    return late_kind_;
}

std::string PlayerDevices::find_control_kind() {
    static const std::pair<std::string_view, std::string_view> markers[] = {
        {"AeroplaneUserControl4Axis", "aeroplane"},
        {"HeliTouchController", "helicopter"},
        {"DiverController1", "diver"},
        {"CarController", "car"},
    };
    constexpr size_t n = std::size(markers);
    // Types compared by their registry entry: a pointer test per component and frame.
    static const auto types = [] {
        std::array<const TypeInfo*, n> t{};
        // Looked up on the first call only and then kept. An entry may be null, which is why the
        // match below also tests the component's type for null.
        for (size_t i = 0; i < n; ++i) t[i] = Registry::instance().find(markers[i].first);
        return t;
    }();
    // The order of the markers is their rank, and `best` only shrinks. Once an active car (3) is
    // found, only indices 0 to 2 are still compared, so a diver (2) met later replaces it; an
    // aeroplane (0) ends the walk.
    size_t best = n;
    for (Component* c : Engine::current().scene_components()) {
        const TypeInfo* t = c->type_info();
        for (size_t i = 0; i < best; ++i)
            if (types[i] == t && t) {
                if (!c->is_destroyed() && c->enabled() && c->game_object().active_in_hierarchy()) best = i;
                break;
            }
        if (best == 0) break;
    }
    return best < n ? std::string(markers[best].second) : std::string();
}

void PlayerDevices::report_bank(float bank, float full_bank) {
    if (!(full_bank > 0) || !std::isfinite(bank)) return;
    const long long frame = Engine::current().time().frame;
    const double dt = Engine::current().time().fixed_delta;
    // How fast the bank changes, so the push eases off before level and never overshoots.
    bank_rate_ = bank_reported_ && frame - bank_frame_ <= 3 && dt > 0 ? static_cast<float>((bank - bank_) / dt) : 0.0f;
    bank_ = bank;
    full_bank_ = full_bank;
    bank_reported_ = true;
    bank_frame_ = frame;
}

namespace {
float pad_axis_at(const PadState* p, const std::string& a) {
    if (!p) return 0;
    auto it = p->axes.find(a);
    return it == p->axes.end() ? 0.0f : it->second;
}
}  // namespace

void PlayerDevices::capture_pad() {
    // What a capture took counts again once it is let go.
    std::erase_if(pad_swallowed_, [&](const std::string& in) {
        for (const PadState& p : pads_) {
            if (in[0] == '+' || in[0] == '-') {
                const float v = pad_axis_at(&p, in.substr(1)) * (in[0] == '-' ? -1.0f : 1.0f);
                if (v >= 0.3f) return false;
            } else if (auto it = p.buttons.find(in); it != p.buttons.end() && it->second) {
                return false;
            }
        }
        return true;
    });
    if (!pad_capture_) return;
    for (size_t p = 0; p < pads_.size(); ++p) {
        const PadState* before = p < last_pads_.size() ? &last_pads_[p] : nullptr;
        std::string got;
        for (auto& [b, down] : pads_[p].buttons) {
            const bool was = before && before->buttons.count(b) && before->buttons.at(b);
            if (down && !was) {
                got = b;
                break;
            }
        }
        if (got.empty())
            for (auto& [a, v] : pads_[p].axes)
                if (std::abs(v) >= 0.5f && std::abs(pad_axis_at(before, a)) < 0.5f) {
                    got = (v < 0 ? "-" : "+") + a;
                    break;
                }
        if (got.empty()) continue;
        auto fn = std::move(pad_capture_);
        pad_capture_ = nullptr;
        pad_swallowed_.insert(got);
        fn(got);
        return;
    }
}

void PlayerDevices::self_level() {
    // A bank not heard of for a few frames is no aeroplane in flight any more.
    // Only an aeroplane tells its bank; one not heard of for a few frames has gone.
    if ((!kind_.empty() && kind_ != "aeroplane") || Engine::current().time().frame - bank_frame_ > 3)
        bank_reported_ = false;
    if (!assists_ || !bank_reported_ || !bindings_.self_levels("aeroplane") || pointers_.any()) return;
    if (key_overlay_up() || focus_.modal() || mixer_.pushed("Mouse X")) return;
    // Against the bank where it will be half a second on: the wings come level without the
    // swing past it that the released stick alone leaves.
    constexpr float kGain = 1.5f, kLead = 0.5f;
    mixer_.add_axis(InputMixer::Device::Keyboard, "Mouse X",
                    std::clamp(-kGain * (bank_ + kLead * bank_rate_) / full_bank_, -1.0f, 1.0f));
}

void PlayerDevices::ui_actions() {
    const bool shift = held_.count("Left Shift") || held_.count("Right Shift");
    // The keys and pad buttons that went down since the last frame, in order.
    std::vector<std::string> events = went_down_;
    went_down_.clear();
    const bool any_pad_input = !pads_.empty() || !last_pads_.empty();
    if (stick_flicked_.size() < pads_.size()) stick_flicked_.resize(pads_.size());
    for (size_t p = 0; p < pads_.size(); ++p) {
        const PadState* before = p < last_pads_.size() ? &last_pads_[p] : nullptr;
        for (auto& [b, down] : pads_[p].buttons) {
            if (!down || !is_pad_nav_button(b) || pad_swallowed_.count(b)) continue;
            const bool was = before && before->buttons.count(b) && before->buttons.at(b);
            if (!was) events.push_back(std::string("pad:") + b);
        }
        // The left stick flicked past half way moves through menus like the d-pad.
        auto axis = [&](const char* n) {
            auto it = pads_[p].axes.find(n);
            return it == pads_[p].axes.end() ? 0.0f : it->second;
        };
        float x = axis("leftx"), y = axis("lefty");
        if (pad_swallowed_.count("+leftx") || pad_swallowed_.count("-leftx")) x = 0;
        if (pad_swallowed_.count("+lefty") || pad_swallowed_.count("-lefty")) y = 0;
        const std::pair<const char*, float> dirs[] = {{"dpleft", -x}, {"dpright", x}, {"dpup", -y}, {"dpdown", y}};
        for (auto& [d, v] : dirs) {
            auto& set = stick_flicked_[p];
            if (v > 0.6f && !set.count(d)) {
                set.insert(d);
                events.push_back(std::string("stick:") + d);
            } else if (v < 0.3f) {
                set.erase(d);
            }
        }
    }

    for (const std::string& ev : events) {
        const bool from_pad = ev.rfind("pad:", 0) == 0;
        const bool from_stick = ev.rfind("stick:", 0) == 0;
        const std::string key = from_pad || from_stick ? key_of_pad_button(ev.substr(ev.find(':') + 1)) : ev;
        if (!from_pad && !from_stick && capture_) {
            // Rebinding: this key is the answer, and nothing else sees it.
            auto fn = std::move(capture_);
            capture_ = nullptr;
            swallowed_.insert(key);
            fn(key);
            continue;
        }
        if (key_overlay_up()) {
            if (key == "Escape" && key_overlay().back) key_overlay().back();
            if (!from_pad && !from_stick) swallowed_.insert(key);
            continue;
        }
        focus_.refresh(window_);
        // The stick only steers menus that take the arrows.
        if (from_stick && !focus_.modal()) continue;
        bool used = false;
        if (auto a = action_of_key(key, shift && !from_pad, focus_.space_presses())) used = focus_.act(*a, window_);
        if (!used && !from_stick)
            if (auto code = key_code_for_key_name(key)) used = focus_.shortcut(*code);
        if (used) {
            focus_.refresh(window_);
            if (!from_pad && !from_stick) swallowed_.insert(key);
        }
    }
    // The window draws the focus every frame, and held keys need to know whether a menu is
    // up; otherwise the focus is brought up to date when it is next used.
    if (follow_focus_ || !events.empty() || !held_.empty() || any_pad_input) focus_.refresh(window_);
}

void PlayerDevices::feed_keys() {
    std::set<std::string> keys = held_;
    keys.insert(tapped_.begin(), tapped_.end());
    tapped_.clear();
    const bool overlay = key_overlay_up();
    const bool modal = focus_.modal();
    const bool space = focus_.space_presses();
    const bool invert = bindings_.inverts_pitch(kind_);
    for (const std::string& k : keys) {
        if (overlay || swallowed_.count(k)) continue;
        if (modal && (is_nav_key(k) || (space && k == "Space"))) continue;
        const auto* list = bindings_.key(kind_, k);
        if (list && list->empty()) continue;  // unbound altogether
        if (auto code = key_code_for_key_name(k)) {
            const BindingTarget own{BindingTarget::Kind::Button, std::string(key_name(*code))};
            mixer_.add(InputMixer::Device::Keyboard, invert ? pitch_inverted(kind_, own) : own);
        }
        if (list)
            for (const BindingTarget& t : *list)
                mixer_.add(InputMixer::Device::Keyboard, invert ? pitch_inverted(kind_, t) : t);
    }
    // A swallowed key counts again once it has been let go.
    std::erase_if(swallowed_, [&](const std::string& k) { return !held_.count(k); });
}

void PlayerDevices::feed_pads() {
    if (key_overlay_up()) return;
    const bool modal = focus_.modal();
    const Bindings& b = bindings_;
    const float dz = b.pad_dead_zone;
    const bool invert = b.inverts_pitch(kind_);
    using Device = InputMixer::Device;
    for (const PadState& pad : pads_) {
        for (auto& [name, down] : pad.buttons) {
            if (!down || pad_swallowed_.count(name)) continue;
            // While a menu is up its buttons and the d-pad are the menu's.
            if (modal && is_pad_nav_button(name)) continue;
            if (const auto* list = b.pad_button(kind_, name))
                for (const BindingTarget& t : *list) mixer_.add(Device::Gamepad, invert ? pitch_inverted(kind_, t) : t);
        }
        for (auto& [name, raw] : pad.axes) {
            if (modal && (name == "leftx" || name == "lefty")) continue;
            if (pad_swallowed_.count("+" + name) || pad_swallowed_.count("-" + name)) continue;
            // The sticks take the player's feel; the triggers only the dead zone.
            const float v = is_stick_axis(name) ? shape_stick(raw, dz, b.pad_sensitivity, b.pad_curve)
                                                : shape_stick(raw, dz);
            auto feed = [&](const std::vector<BindingTarget>* list, float value, bool signed_axis) {
                if (!list) return;
                for (const BindingTarget& raw_target : *list) {
                    const BindingTarget t = invert ? pitch_inverted(kind_, raw_target) : raw_target;
                    if (t.kind == BindingTarget::Kind::Axis) mixer_.add_axis(Device::Gamepad, t.name, t.sign * value);
                    else if ((signed_axis ? std::abs(value) : value) > 0.5f) mixer_.add_button(t.name);
                }
            };
            feed(bindings_.pad_axis(kind_, name), v, true);
            // One half of the axis, 0..1.
            feed(bindings_.pad_axis(kind_, "+" + name), std::max(0.0f, v), false);
            feed(bindings_.pad_axis(kind_, "-" + name), std::max(0.0f, -v), false);
        }
    }
}

void PlayerDevices::input_phase() {
    // A key or pad press hid the on-screen controls: what a pointer still holds there lets go.
    if (!touch_controls_shown() && pointers_.any())
        pointers_.cancel_if([](const Component& w) { return in_touch_control(w.game_object()); });
    // What is driven only matters while something is held; the walk is saved otherwise.
    if (!held_.empty() || !tapped_.empty() || !pads_.empty()) kind_ = find_control_kind();
    capture_pad();
    ui_actions();
    feed_keys();
    feed_pads();
    if (pointers_.any()) feed_on_screen_controls(pointers_, mixer_);
    self_level();
    last_pads_ = pads_;
    mixer_.set_ramp(bindings_.ramp_rise, bindings_.ramp_fall);
    mixer_.commit(Engine::current().input(), static_cast<float>(Engine::current().time().unscaled_delta));
}

}  // namespace engine
