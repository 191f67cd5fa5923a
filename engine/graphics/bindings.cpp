/*
 * Turns binding text into targets, supplies the default table and the accepted names, and merges
 * one frame of device input into an Input. Text passes through parse_binding_target to become a
 * BindingTarget, and the mixer turns a target and an amount into an axis push or a held button.
 * Pushes and buttons gather until commit, which compares them with what the mixer wrote before,
 * sends the differences and empties them. A frame's adds must therefore come before its commit,
 * and whatever is not added again counts as released.
 */
#include "engine/graphics/bindings.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace engine {

namespace {

// Folds case one byte at a time. The cast to unsigned char is required, because std::tolower has
// undefined behaviour for negative values other than EOF.
bool iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Dereferences each parse result untested, so every text passed in must be one that
// parse_binding_target accepts: not empty and not a lone sign.
std::vector<BindingTarget> targets(std::initializer_list<const char*> texts) {
    std::vector<BindingTarget> out;
    for (const char* t : texts) out.push_back(*parse_binding_target(t));
    return out;
}

}  // namespace

// The first character alone decides the kind: "-Mouse Y" gives an axis named "Mouse Y" with sign
// -1, while "Fire1" stays whole as a button. A button name therefore cannot begin with + or -. The
// name is not checked against any list.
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

std::string binding_target_text(const BindingTarget& t) {
    if (t.kind == BindingTarget::Kind::Button) return t.name;
    return (t.sign < 0 ? "-" : "+") + t.name;
}

// The exact find settles names in the table's own spelling; a miss falls back to a scan that
// ignores case. The pointer leads into the table, so it is good only while that entry exists. A
// key bound to an empty list yields a pointer to that list, not null.
const std::vector<BindingTarget>* Bindings::key(std::string_view key_name) const {
    if (auto it = keys.find(key_name); it != keys.end()) return &it->second;
    for (auto& [name, list] : keys)
        if (iequal(name, key_name)) return &list;
    return nullptr;
}

Bindings default_bindings() {
    Bindings b;
    // Arrows fly the aeroplane (roll and pitch on "Mouse X"/"Mouse Y", as the on-screen
    // stick does) and drive the cars at once; WASD drives and yaws.
    b.keys["Up"] = targets({"+Vertical", "+Mouse Y"});
    b.keys["Down"] = targets({"-Vertical", "-Mouse Y"});
    b.keys["Left"] = targets({"-Horizontal", "-Mouse X"});
    b.keys["Right"] = targets({"+Horizontal", "+Mouse X"});
    b.keys["W"] = targets({"+Vertical"});
    b.keys["S"] = targets({"-Vertical"});
    b.keys["A"] = targets({"-Horizontal"});
    b.keys["D"] = targets({"+Horizontal"});
    // Both keys hold one button. The mixer keeps buttons in a set, so Fire1 is released only once
    // neither key adds it.
    b.keys["Left Ctrl"] = targets({"Fire1"});
    b.keys["Right Ctrl"] = targets({"Fire1"});

    b.pad_axes["leftx"] = targets({"+Horizontal", "+Mouse X"});
    b.pad_axes["lefty"] = targets({"-Vertical", "-Mouse Y"});  // the controller's y grows downwards
    b.pad_axes["rightx"] = targets({"+Mouse X"});
    b.pad_axes["righty"] = targets({"-Mouse Y"});
    b.pad_axes["righttrigger"] = targets({"Space"});
    b.pad_axes["lefttrigger"] = targets({"C"});
    b.pad_buttons["a"] = targets({"Fire1"});
    b.pad_buttons["b"] = targets({"Space"});
    b.pad_buttons["x"] = targets({"C"});
    b.pad_buttons["y"] = targets({"M"});
    b.pad_buttons["leftshoulder"] = targets({"Q"});
    b.pad_buttons["rightshoulder"] = targets({"E"});
    b.pad_buttons["dpup"] = targets({"+Vertical", "UpArrow"});
    b.pad_buttons["dpdown"] = targets({"-Vertical", "DownArrow"});
    b.pad_buttons["dpleft"] = targets({"-Horizontal", "LeftArrow"});
    b.pad_buttons["dpright"] = targets({"+Horizontal", "RightArrow"});
    b.pad_buttons["start"] = targets({"Escape"});
    b.pad_buttons["back"] = targets({"Escape"});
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

// No listed name is empty, so an empty result can only mean that nothing matched;
// is_known_key_name relies on this.
std::string canonical_key_name(std::string_view name) {
    for (auto n : known_key_names())
        if (iequal(n, name)) return std::string(n);
    return {};
}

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

// Works on the canonical spelling: "left ctrl" first becomes "Left Ctrl", which the table then
// maps to LeftControl. Names that match no branch, such as "Home" or "Keypad 8", end in nullopt.
std::optional<KeyCode> key_code_for_key_name(std::string_view key_name) {
    const std::string n = canonical_key_name(key_name);
    if (n.empty()) return std::nullopt;
    if (n.size() == 1 && n[0] >= 'A' && n[0] <= 'Z') return key_from_name(n);
    if (n.size() == 1 && n[0] >= '0' && n[0] <= '9') return key_from_name("Alpha" + n);
    // The letter F alone has already returned above; here a digit must follow, as in "F11".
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
    pushes_[{static_cast<int>(d), axis}] += value;
}

void InputMixer::add_button(const std::string& button) { buttons_.insert(button); }

// An axis takes amounts of either sign, so "-Mouse Y" with -0.5 pushes +0.5. A button ignores
// amounts of 0 or less.
void InputMixer::add(Device d, const BindingTarget& t, float amount) {
    if (t.kind == BindingTarget::Kind::Axis) add_axis(d, t.name, t.sign * amount);
    else if (amount > 0) add_button(t.name);
}

float InputMixer::written_axis(const std::string& axis) const {
    auto it = written_.find(axis);
    return it == written_.end() ? 0.0f : it->second;
}

void InputMixer::commit(Input& input) {
    std::map<std::string, float> wanted;
    // Each device's sum is clamped before devices are compared, so two keys pushing the same way
    // count as 1, not 2. With keyboard 0.5 and gamepad -0.8 the axis gets -0.8; on equal strength
    // the device earlier in the enum stays, since the map is ordered by device first.
    for (auto& [key, v] : pushes_) {
        const float c = std::clamp(v, -1.0f, 1.0f);
        auto [it, fresh] = wanted.emplace(key.second, c);
        if (!fresh && std::abs(c) > std::abs(it->second)) it->second = c;
    }
    for (auto& [axis, v] : wanted) {
        auto it = written_.find(axis);
        // An axis the mixer has not written yet is skipped while its value is 0, so a resting
        // device does not overwrite a value set elsewhere.
        if (it == written_.end() ? v != 0 : it->second != v) {
            input.set_axis(axis, v);
            written_[axis] = v;
        }
    }
    // Axes the devices let go of this frame go back to rest, once.
    for (auto& [axis, v] : written_)
        if (!wanted.count(axis) && v != 0) {
            input.set_axis(axis, 0);
            v = 0;
        }
    for (auto& b : buttons_)
        if (!held_.count(b)) input.set_button(b, true);
    for (auto& b : held_)
        if (!buttons_.count(b)) input.set_button(b, false);
    // This frame's buttons become the set the next commit compares with. A moved-from set has
    // unspecified contents, so the clear that follows is needed.
    held_ = std::move(buttons_);
    buttons_.clear();
    pushes_.clear();
}

}  // namespace engine
