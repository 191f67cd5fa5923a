/*
 * Parses binding strings, builds the default tables, looks bindings up by name, shapes stick
 * values and merges device state into the virtual input. A lookup tries the set of the given
 * control kind first and the general table second, so a kind lists only what differs. During a
 * frame, pushes and held buttons collect in an InputMixer. Its commit() ramps the keyboard axes,
 * keeps the strongest push per axis, writes the changes and clears the frame's state, while ramps
 * and last written values carry over to the next frame.
 */
#include "engine/input/bindings.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace engine {

namespace {

bool iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter: std::tolower is undefined for a negative char, which a non-ASCII byte can
    // be.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// For literals that are known to parse. The result is dereferenced unchecked, so "", "+" or "-"
// must not be passed.
std::vector<BindingTarget> targets(std::initializer_list<const char*> texts) {
    std::vector<BindingTarget> out;
    for (const char* t : texts) out.push_back(*parse_binding_target(t));
    return out;
}

}  // namespace

// The first character alone decides the kind, so a button name cannot start with a sign. The name
// itself is not checked here: "-Mouse Y" gives an axis "Mouse Y" with sign -1, and "Mouse Y" gives
// a button of that name.
std::optional<BindingTarget> parse_binding_target(std::string_view text) {
    if (text.empty()) return std::nullopt;
    BindingTarget t;
    if (text[0] == '+' || text[0] == '-') {
        if (text.size() == 1) return std::nullopt;
        t.kind = BindingTarget::Kind::Axis;
        t.sign = text[0] == '-' ? -1.0f : 1.0f;
        t.name = std::string(text.substr(1));
    } else {
        t.kind = BindingTarget::Kind::Button;
        t.name = std::string(text);
    }
    return t;
}

// The reverse of parse_binding_target. An axis is written with its sign even when positive, since
// without it the text would read back as a button.
std::string binding_target_text(const BindingTarget& t) {
    if (t.kind == BindingTarget::Kind::Button) return t.name;
    return (t.sign < 0 ? "-" : "+") + t.name;
}

const std::vector<std::string_view>& control_kinds() {
    static const std::vector<std::string_view> kinds = {"aeroplane", "helicopter", "car", "diver"};
    return kinds;
}

bool is_control_kind(std::string_view kind) {
    for (auto k : control_kinds())
        if (k == kind) return true;
    return false;
}

namespace {

// The exact match goes first because it is a map search; the walk through the whole table runs
// only on a miss. An entry with an empty list still returns a pointer, so callers can tell "bound
// to nothing" from "not listed". The pointer aims into the table and lasts as long as that entry
// does.
const std::vector<BindingTarget>* find_in(const BindingTable& t, std::string_view name, bool any_case) {
    if (auto it = t.find(name); it != t.end()) return &it->second;
    if (any_case)
        for (auto& [n, list] : t)
            if (iequal(n, name)) return &list;
    return nullptr;
}

// An entry in the kind's set hides the general one entirely; the two lists are not joined. With
// the defaults, pad button "x" for "car" gives Space, while "y" is not in the car's set and gives
// the general M. An empty list in the set also ends the search, which unbinds the input for that
// kind only.
template <class Pick>
const std::vector<BindingTarget>* lookup(const Bindings& b, std::string_view kind, std::string_view name, Pick pick,
                                         bool any_case) {
    if (!kind.empty())
        if (auto it = b.kinds.find(kind); it != b.kinds.end())
            if (auto* l = find_in(pick(it->second), name, any_case)) return l;
    return find_in(pick(b), name, any_case);
}

}  // namespace

const std::vector<BindingTarget>* Bindings::key(std::string_view kind, std::string_view key_name) const {
    // The lambda's reference return type is needed: plain auto would return a copy of the table,
    // and the pointer found in it would dangle.
    return lookup(*this, kind, key_name, [](const auto& s) -> const BindingTable& { return s.keys; }, true);
}
const std::vector<BindingTarget>* Bindings::pad_button(std::string_view kind, std::string_view name) const {
    return lookup(*this, kind, name, [](const auto& s) -> const BindingTable& { return s.pad_buttons; }, false);
}
const std::vector<BindingTarget>* Bindings::pad_axis(std::string_view kind, std::string_view name) const {
    // Matched exactly, sign included, so "-lefty" and "lefty" are separate entries.
    return lookup(*this, kind, name, [](const auto& s) -> const BindingTable& { return s.pad_axes; }, false);
}

bool Bindings::inverts_pitch(std::string_view kind) const {
    auto it = kinds.find(kind);
    return it != kinds.end() && it->second.invert_pitch;
}

bool Bindings::self_levels(std::string_view kind) const {
    auto it = kinds.find(kind);
    return it != kinds.end() && it->second.self_level;
}

// Clamps, cuts the dead zone, applies the curve, then the sensitivity, and puts the sign back
// last. With dead zone 0.2, curve 2 and sensitivity 1, a raw -0.6 becomes (0.6 - 0.2) / 0.8 = 0.5,
// then 0.25, and returns -0.25.
float shape_stick(float raw, float dead_zone, float sensitivity, float curve) {
    const float v = std::clamp(raw, -1.0f, 1.0f);
    // Written as a negation so that a NaN, which fails every comparison, also ends as 0.
    if (!(std::abs(v) > dead_zone)) return 0;
    // Outside the dead zone the travel is stretched back to the full range.
    float mag = dead_zone < 1 ? (std::abs(v) - dead_zone) / (1 - dead_zone) : 0.0f;
    // The magnitude is within 0..1 here, so a curve above 1 softens small pushes and still leaves
    // full travel at 1.
    if (curve != 1) mag = std::pow(mag, curve);
    mag = std::min(1.0f, mag * sensitivity);
    return v < 0 ? -mag : mag;
}

// Returns a copy with the pitch direction reversed; targets that are not pitch for this kind come
// back unchanged. It does not consult inverts_pitch(), so the caller decides when to apply it.
// Applying it twice restores the original.
BindingTarget pitch_inverted(std::string_view kind, const BindingTarget& t) {
    BindingTarget out = t;
    const bool axis = t.kind == BindingTarget::Kind::Axis;
    if (kind == "aeroplane" && axis && t.name == "Mouse Y") out.sign = -t.sign;
    if (kind == "helicopter") {
        if (axis && t.name == "Vertical") out.sign = -t.sign;
        // The helicopter also pitches by buttons, which have no sign to flip, so the two names are
        // swapped instead.
        if (!axis && t.name == "W") out.name = "S";
        else if (!axis && t.name == "S") out.name = "W";
    }
    return out;
}

// Fills the general table first, then the sets per kind. As a kind's entry replaces the whole
// general list, it must repeat any target it wants to keep: the aeroplane's "dpup" names UpArrow
// again for that reason.
Bindings default_bindings() {
    Bindings b;
    // In general (cars, trucks, the diver, the menus) the arrows and WASD drive and steer.
    b.keys["Up"] = targets({"+Vertical"});
    b.keys["Down"] = targets({"-Vertical"});
    b.keys["Left"] = targets({"-Horizontal"});
    b.keys["Right"] = targets({"+Horizontal"});
    b.keys["W"] = targets({"+Vertical"});
    b.keys["S"] = targets({"-Vertical"});
    b.keys["A"] = targets({"-Horizontal"});
    b.keys["D"] = targets({"+Horizontal"});
    b.keys["Left Ctrl"] = targets({"Fire1"});
    b.keys["Right Ctrl"] = targets({"Fire1"});
    b.keys["V"] = targets({"Camera"});  // the next view (camera_view.h)
    b.keys["R"] = targets({"Restart"});  // held, the level again (GameManager)

    b.pad_axes["leftx"] = targets({"+Horizontal"});
    b.pad_axes["lefty"] = targets({"-Vertical"});  // the controller's y grows downwards
    b.pad_axes["rightx"] = targets({"+Mouse X"});
    b.pad_axes["righty"] = targets({"-Mouse Y"});
    b.pad_axes["righttrigger"] = targets({"Space"});
    b.pad_axes["lefttrigger"] = targets({"C"});
    b.pad_buttons["x"] = targets({"Fire1"});
    b.pad_buttons["y"] = targets({"M"});
    // Back is the restart, as on most pads; the view moves to the right stick's click.
    b.pad_buttons["back"] = targets({"Restart"});
    b.pad_buttons["rightstick"] = targets({"Camera"});
    b.pad_buttons["leftshoulder"] = targets({"Q"});
    b.pad_buttons["rightshoulder"] = targets({"E"});
    b.pad_buttons["dpup"] = targets({"+Vertical", "UpArrow"});
    b.pad_buttons["dpdown"] = targets({"-Vertical", "DownArrow"});
    b.pad_buttons["dpleft"] = targets({"-Horizontal", "LeftArrow"});
    b.pad_buttons["dpright"] = targets({"+Horizontal", "RightArrow"});

    // The aeroplane: the arrows and WASD are its stick (roll on "Mouse X", pitch on "Mouse
    // Y", as the on-screen stick); Q / E the rudder; Space / C move the throttle lever.
    BindingSet& plane = b.kinds["aeroplane"];
    // Both keys get the same list. Two insertions in one statement are fine, because std::map
    // references survive later insertions.
    plane.keys["Up"] = plane.keys["W"] = targets({"+Mouse Y"});
    plane.keys["Down"] = plane.keys["S"] = targets({"-Mouse Y"});
    plane.keys["Left"] = plane.keys["A"] = targets({"-Mouse X"});
    plane.keys["Right"] = plane.keys["D"] = targets({"+Mouse X"});
    plane.keys["Q"] = targets({"-Horizontal"});
    plane.keys["E"] = targets({"+Horizontal"});
    plane.pad_axes["leftx"] = targets({"+Mouse X"});
    plane.pad_axes["lefty"] = targets({"-Mouse Y"});
    plane.pad_buttons["leftshoulder"] = targets({"-Horizontal"});
    plane.pad_buttons["rightshoulder"] = targets({"+Horizontal"});
    plane.pad_buttons["dpup"] = targets({"+Mouse Y", "UpArrow"});
    plane.pad_buttons["dpdown"] = targets({"-Mouse Y", "DownArrow"});
    plane.pad_buttons["dpleft"] = targets({"-Mouse X", "LeftArrow"});
    plane.pad_buttons["dpright"] = targets({"+Mouse X", "RightArrow"});

    // The helicopter flies by its flight keys (W A S D, Q E, Space C); the arrows and the
    // stick hold those keys too, since its stick needs both axes off 0 to count.
    BindingSet& heli = b.kinds["helicopter"];
    heli.keys["Up"] = targets({"W"});
    heli.keys["Down"] = targets({"S"});
    heli.keys["Left"] = targets({"A"});
    heli.keys["Right"] = targets({"D"});
    // These look redundant but are needed: without them the lookup would fall back to the general
    // table, and W would push Vertical instead of holding the W key.
    heli.keys["W"] = targets({"W"});
    heli.keys["S"] = targets({"S"});
    heli.keys["A"] = targets({"A"});
    heli.keys["D"] = targets({"D"});
    // A signed name stands for one half of the axis, so each direction can hold a different
    // button. The y axis grows downwards, so "-lefty" is the stick pushed up.
    heli.pad_axes["-lefty"] = targets({"W"});
    heli.pad_axes["+lefty"] = targets({"S"});
    heli.pad_axes["-leftx"] = targets({"A"});
    heli.pad_axes["+leftx"] = targets({"D"});
    heli.pad_buttons["dpup"] = targets({"W", "UpArrow"});
    heli.pad_buttons["dpdown"] = targets({"S", "DownArrow"});
    heli.pad_buttons["dpleft"] = targets({"A", "LeftArrow"});
    heli.pad_buttons["dpright"] = targets({"D", "RightArrow"});

    // Cars and trucks: the triggers are the pedals; X the handbrake.
    BindingSet& car = b.kinds["car"];
    car.pad_axes["righttrigger"] = targets({"+Vertical"});
    car.pad_axes["lefttrigger"] = targets({"-Vertical"});
    car.pad_buttons["x"] = targets({"Space"});

    // Indexing creates an empty set, so the kind exists while its lookups all fall through to the
    // general table.
    b.kinds["diver"];
    return b;
}

const std::vector<std::string_view>& known_key_names() {
    static const std::vector<std::string_view> names = {
        "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R",
        "S", "T", "U", "V", "W", "X", "Y", "Z",
        "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
        "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
        "Up", "Down", "Left", "Right",
        "Space", "Return", "Escape", "Tab", "Backspace", "Delete", "Insert", "Home", "End",
        "PageUp", "PageDown",
        "Left Shift", "Right Shift", "Left Ctrl", "Right Ctrl", "Left Alt", "Right Alt",
        "Keypad 0", "Keypad 1", "Keypad 2", "Keypad 3", "Keypad 4", "Keypad 5", "Keypad 6",
        "Keypad 7", "Keypad 8", "Keypad 9", "Keypad +", "Keypad -", "Keypad Enter",
        "-", "=", ",", ".", "/", ";", "'", "[", "]", "\\", "`",
    };
    return names;
}

std::string canonical_key_name(std::string_view name) {
    for (auto n : known_key_names())
        if (iequal(n, name)) return std::string(n);
    return {};
}

// Relies on no listed name being empty, so an empty result can only mean "not found".
bool is_known_key_name(std::string_view name) { return !canonical_key_name(name).empty(); }

const std::vector<std::string_view>& known_pad_buttons() {
    static const std::vector<std::string_view> names = {
        "a", "b", "x", "y", "back", "guide", "start", "leftstick", "rightstick", "leftshoulder",
        "rightshoulder", "dpup", "dpdown", "dpleft", "dpright",
    };
    return names;
}

const std::vector<std::string_view>& known_pad_axes() {
    static const std::vector<std::string_view> names = {"leftx", "lefty", "rightx", "righty", "lefttrigger",
                                                        "righttrigger"};
    return names;
}

bool is_known_pad_axis(std::string_view name) {
    // Drops one sign at most, so the half-axis names pass; a sign alone leaves an empty name and
    // fails.
    if (!name.empty() && (name[0] == '+' || name[0] == '-')) name.remove_prefix(1);
    for (auto n : known_pad_axes())
        if (n == name) return true;
    return false;
}

const std::vector<std::string_view>& virtual_axis_names() {
    static const std::vector<std::string_view> names = {"Horizontal", "Vertical", "Mouse X", "Mouse Y"};
    return names;
}

bool is_virtual_axis(std::string_view name) {
    for (auto n : virtual_axis_names())
        if (n == name) return true;
    return false;
}

bool is_virtual_button(std::string_view name) { return name == "Fire1" || key_from_name(name).has_value(); }

std::optional<KeyCode> key_code_for_key_name(std::string_view key_name) {
    // Taking the listed spelling first lets the tests below assume upper case and exact names: "w"
    // becomes "W", and "7" is looked up as "Alpha7". Listed keys that no step below covers, such
    // as "Keypad 8" or "Home", end as nullopt.
    const std::string n = canonical_key_name(key_name);
    if (n.empty()) return std::nullopt;
    if (n.size() == 1 && n[0] >= 'A' && n[0] <= 'Z') return key_from_name(n);
    if (n.size() == 1 && n[0] >= '0' && n[0] <= '9') return key_from_name("Alpha" + n);
    if (n.size() >= 2 && n[0] == 'F' && std::isdigit(static_cast<unsigned char>(n[1]))) return key_from_name(n);
    static const std::pair<std::string_view, KeyCode> named[] = {
        {"Up", KeyCode::UpArrow},           {"Down", KeyCode::DownArrow},
        {"Left", KeyCode::LeftArrow},       {"Right", KeyCode::RightArrow},
        {"Space", KeyCode::Space},          {"Return", KeyCode::Return},
        {"Escape", KeyCode::Escape},        {"Tab", KeyCode::Tab},
        {"Backspace", KeyCode::Backspace},  {"Left Shift", KeyCode::LeftShift},
        {"Right Shift", KeyCode::RightShift}, {"Left Ctrl", KeyCode::LeftControl},
        {"Right Ctrl", KeyCode::RightControl}, {"Left Alt", KeyCode::LeftAlt},
        {"Right Alt", KeyCode::RightAlt},
    };
    for (auto& [name, code] : named)
        if (name == n) return code;
    return std::nullopt;
}

// --- mixer -------------------------------------------------------------------------------------

void InputMixer::add_axis(Device d, const std::string& axis, float value) {
    // A new entry starts at 0, so pushes by one device add up: +1 and -1 leave 0. The sum is not
    // clamped until commit().
    pushes_[{static_cast<int>(d), axis}] += value;
}

// Buttons are not kept per device: one stays held while at least one input still adds it each
// frame.
void InputMixer::add_button(const std::string& button) { buttons_.insert(button); }

void InputMixer::add(Device d, const BindingTarget& t, float amount) {
    // A button has no threshold beyond 0, so even an amount of 0.01 holds it; analog values need
    // their dead zone applied before this call.
    if (t.kind == BindingTarget::Kind::Axis) add_axis(d, t.name, t.sign * amount);
    else if (amount > 0) add_button(t.name);
}

float InputMixer::written_axis(const std::string& axis) const {
    auto it = written_.find(axis);
    return it == written_.end() ? 0.0f : it->second;
}

// Meaningful only between the adds and commit(), which empties the pushes. Devices are tested
// separately: opposite keys on the keyboard cancel to no push, but a keyboard at +1 against a
// stick at -1 still counts.
bool InputMixer::pushed(const std::string& axis) const {
    for (auto& [key, v] : pushes_)
        if (key.second == axis && v != 0) return true;
    return false;
}

// Moves current by at most rate * dt, using rise when the target is further from 0 and fall
// otherwise. From 0 to 1 with rise 4 and dt 0.1 it gives 0.4, 0.8, then 1.
float ramp_towards(float current, float target, float dt, float rise, float fall) {
    // A reversal starts again from 0: the stick passes through the middle at once.
    if (current != 0 && target != 0 && (current > 0) != (target > 0)) current = 0;
    const bool rising = std::abs(target) > std::abs(current);
    const float rate = rising ? rise : fall;
    // A rate or time step that is zero, negative or NaN means no ramp: the value jumps to the
    // target.
    if (!(rate > 0) || !(dt > 0)) return target;
    const float step = rate * dt;
    // Returns the target itself, not a sum close to it. commit() needs this, as it drops finished
    // ramps by comparing with exactly 0.
    if (std::abs(target - current) <= step) return target;
    return current + (target > current ? step : -step);
}

float InputMixer::keyboard_axis(const std::string& axis) const {
    auto it = ramped_.find(axis);
    return it == ramped_.end() ? 0.0f : it->second;
}

// Call once a frame after all adds, even if there were none: releases are found by what is absent
// from this frame's state.
void InputMixer::commit(Input& input, float dt) {
    // The keyboard's axes ramp: what the keys ask now is a target, not a value.
    const int kb = static_cast<int>(Device::Keyboard);
    std::map<std::string, float> kb_target;
    // Clamped before the ramp, since Up and W held together add up to 2 and the ramp would
    // otherwise climb past 1.
    for (auto& [key, v] : pushes_)
        if (key.first == kb) kb_target[key.second] = std::clamp(v, -1.0f, 1.0f);
    // Axes whose keys were let go get a target of 0, so they ramp down instead of stopping dead.
    for (auto& [axis, r] : ramped_)
        if (!kb_target.count(axis)) kb_target[axis] = 0;
    for (auto& [axis, target] : kb_target) {
        float& r = ramped_[axis];
        r = ramp_towards(r, target, dt, rise_, fall_);
        // Replaces the raw keyboard sum, so the merge below sees only the ramped value. It also
        // keeps a released axis among the pushes until its ramp ends.
        pushes_[{kb, axis}] = r;
    }
    // Must follow the loop above: the final 0 is already among the pushes and will be written,
    // though the ramp itself is dropped.
    std::erase_if(ramped_, [](const auto& kv) { return kv.second == 0; });

    std::map<std::string, float> wanted;
    for (auto& [key, v] : pushes_) {
        const float c = std::clamp(v, -1.0f, 1.0f);
        auto [it, fresh] = wanted.emplace(key.second, c);
        // Strength is the magnitude: keyboard 0.3 against stick -0.8 gives -0.8. On a tie the
        // first stays, and pushes are ordered by device number, so the keyboard comes before the
        // gamepad and touch.
        if (!fresh && std::abs(c) > std::abs(it->second)) it->second = c;
    }
    for (auto& [axis, v] : wanted) {
        auto it = written_.find(axis);
        // An axis this mixer has not written yet counts as 0, so a device at rest causes no write.
        if (it == written_.end() ? v != 0 : it->second != v) {
            input.set_axis(axis, v);
            written_[axis] = v;
        }
    }
    // Axes the devices let go of this frame go back to rest, once.
    for (auto& [axis, v] : written_)
        if (!wanted.count(axis) && v != 0) {
            input.set_axis(axis, 0);
            // The entry stays with value 0, which keeps the next frame from writing it again.
            v = 0;
        }
    // Both loops compare with last frame's held set, so they must run before it is replaced below.
    for (auto& b : buttons_)
        if (!held_.count(b)) input.set_button(b, true);
    for (auto& b : held_)
        if (!buttons_.count(b)) input.set_button(b, false);
    held_ = std::move(buttons_);
    // A moved-from set has unspecified contents, so it is cleared explicitly before the next
    // frame.
    buttons_.clear();
    pushes_.clear();
}

}  // namespace engine
