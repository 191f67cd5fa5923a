/*
 * Turns binding targets into the names of the keys or pad inputs that drive them, and keeps
 * on-screen labels in step with the live bindings. Two searches run the bindings backwards, from
 * target to keys and from target to pad inputs; the joining functions make one string of the
 * result, and resolve_prompts() puts such strings where a text has tokens in braces.
 * PromptText::refresh() picks the text, the vehicle kind and the device, and re-makes its label
 * only when its remembered state differs. Apart from that state on each component, the functions
 * here work from their arguments alone.
 */
#include "engine/input/prompts.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/input/player_devices.h"
#include "engine/ui/text.h"

namespace engine {

SKYRUN_COMPONENT(PromptText) {
    t.field("text", &PromptText::text);
    t.field("pad_text", &PromptText::pad_text);
    t.field("pointer_text", &PromptText::pointer_text);
    t.field("kind", &PromptText::kind);
    t.field("only_while_driven", &PromptText::only_while_driven);
}

namespace {

// A null list means the bindings have no entry for that input, so it holds no target.
bool contains(const std::vector<BindingTarget>* list, const BindingTarget& t) {
    return list && std::find(list->begin(), list->end(), t) != list->end();
}

// As PlayerDevices::feed_keys feeds a key: its targets, and its own virtual key unless it
// is unbound altogether.
bool key_drives(const Bindings& b, std::string_view kind, std::string_view key, const BindingTarget& t) {
    const auto* list = b.key(kind, key);
    // No entry and an empty entry differ: with none the key still acts as its own virtual key,
    // while an empty list switches that off too.
    if (list && list->empty()) return false;
    if (contains(list, t)) return true;
    // A key bound to other targets still presses its own virtual key, so it is tested even when
    // the list lacks the target. Only button targets can match that way.
    if (t.kind != BindingTarget::Kind::Button) return false;
    const auto code = key_code_for_key_name(key);
    return code && key_name(*code) == t.name;
}

// Needs an entry for every name in known_pad_buttons(): prompt_pad_inputs() makes a std::string of
// the result, which cannot be made from null.
const char* pad_button_name(std::string_view b) {
    static const std::pair<std::string_view, const char*> names[] = {
        {"a", "A"},          {"b", "B"},           {"x", "X"},
        {"y", "Y"},          {"back", "Back"},     {"guide", "Guide"},
        {"start", "Start"},  {"leftstick", "L3"},  {"rightstick", "R3"},
        {"leftshoulder", "LB"}, {"rightshoulder", "RB"}, {"dpup", "D-pad up"},
        {"dpdown", "D-pad down"}, {"dpleft", "D-pad left"}, {"dpright", "D-pad right"},
    };
    for (auto& [n, shown] : names)
        if (n == b) return shown;
    return nullptr;
}

// A pad axis pushed one way (+1 / -1), or either way (0).
std::string pad_axis_name(std::string_view axis, int way) {
    // Triggers come before the sticks because "lefttrigger" also starts with "left". They travel
    // one way only, so `way` does not matter to them.
    if (axis == "lefttrigger") return "LT";
    if (axis == "righttrigger") return "RT";
    const std::string stick = axis.substr(0, 4) == "left" ? "LS" : "RS";
    if (way == 0) return stick;
    const bool x = axis.back() == 'x';
    // The controller's y grows downwards.
    if (x) return stick + (way > 0 ? " right" : " left");
    return stick + (way > 0 ? " down" : " up");
}

// One input can reach a target twice, such as through "leftx" and its half "+leftx"; the prompt
// then names "LS right" once, in its first place.
void add_unique(std::vector<std::string>& out, std::string s) {
    if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(std::move(s));
}

}  // namespace

std::vector<std::string> prompt_keys(const Bindings& b, std::string_view kind, std::string_view target) {
    std::vector<std::string> out;
    // A target that does not parse gives an empty list, which prompt_for() shows like one that
    // nothing drives.
    const auto t = parse_binding_target(target);
    if (!t) return out;
    for (auto k : known_key_names())
        if (key_drives(b, kind, k, *t)) out.emplace_back(k);
    return out;
}

std::vector<std::string> prompt_pad_inputs(const Bindings& b, std::string_view kind, std::string_view target) {
    std::vector<std::string> out;
    const auto t = parse_binding_target(target);
    if (!t) return out;
    const bool axis_target = t->kind == BindingTarget::Kind::Axis;
    for (auto a : known_pad_axes()) {
        const bool trigger = a.find("trigger") != std::string_view::npos;
        if (const auto* list = b.pad_axis(kind, a))
            for (const BindingTarget& bt : *list) {
                // Signs are left out of this match because the opposite sign also counts: the
                // stick pushed backwards drives the target. With "leftx" bound to +Horizontal, the
                // target -Horizontal gives way -1 and so "LS left".
                if (axis_target && bt.kind == BindingTarget::Kind::Axis && bt.name == t->name) {
                    const int way = bt.sign == t->sign ? 1 : -1;
                    // A trigger rests at 0 and goes up to 1, so it cannot push its target
                    // backwards.
                    if (!trigger || way > 0) add_unique(out, pad_axis_name(a, way));
                } else if (!axis_target && bt == *t) {
                    // A button target on a whole axis names no direction, so the stick is shown by
                    // its bare name, "LS".
                    add_unique(out, pad_axis_name(a, 0));
                }
            }
        // One half of the axis, 0..1: it pushes its targets their own way.
        for (int way : {1, -1}) {
            const auto* list = b.pad_axis(kind, std::string(way > 0 ? "+" : "-") + std::string(a));
            if (!list) continue;
            // The sign must match here, unlike for a whole axis: a half has its direction in its
            // own name, "+leftx" or "-leftx".
            for (const BindingTarget& bt : *list)
                if (bt == *t && !(trigger && way < 0)) add_unique(out, pad_axis_name(a, way));
        }
    }
    // Sticks and triggers first: they are what a pad player reaches for.
    for (auto n : known_pad_buttons())
        if (contains(b.pad_button(kind, n), *t)) add_unique(out, pad_button_name(n));
    return out;
}

std::string key_prompt_name(std::string_view key_name) {
    if (key_name == "Return") return "Enter";
    if (key_name == "Escape") return "Esc";
    return std::string(key_name);
}

namespace {

// The keys as the player reads them.
std::vector<std::string> shown_key_names(std::vector<std::string> keys) {
    // Both of a pair of modifiers read as the one name on the keycap.
    for (const char* m : {"Ctrl", "Shift", "Alt"}) {
        const std::string l = std::string("Left ") + m, r = std::string("Right ") + m;
        auto li = std::find(keys.begin(), keys.end(), l);
        auto ri = std::find(keys.begin(), keys.end(), r);
        // A single side keeps its full name, since the other one would not work. The merged name
        // stands where the left key stood.
        if (li != keys.end() && ri != keys.end()) {
            *li = m;
            keys.erase(std::find(keys.begin(), keys.end(), r));
        }
    }
    for (auto& k : keys) k = key_prompt_name(k);
    return keys;
}

std::string joined_key_names(std::vector<std::string> keys) {
    std::string out;
    for (const auto& k : shown_key_names(std::move(keys))) out += (out.empty() ? "" : " / ") + k;
    return out;
}

}  // namespace

std::string prompt_for(const Bindings& b, std::string_view kind, std::string_view target, bool pad) {
    std::string out;
    if (pad) {
        for (const auto& n : prompt_pad_inputs(b, kind, target)) out += (out.empty() ? "" : " / ") + n;
    } else {
        out = joined_key_names(prompt_keys(b, kind, target));
    }
    return out.empty() ? "(unbound)" : out;
}

namespace {

std::string join(const std::vector<std::string>& parts, const char* sep) {
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : sep) + p;
    return out;
}

// "LS up" -> "LS", "D-pad left" -> "D-pad"; a button or trigger is its own.
std::string pad_base(const std::string& name) {
    // Cuts at the last space, so only the direction word goes.
    const size_t space = name.rfind(' ');
    return space == std::string::npos ? name : name.substr(0, space);
}

// Looks for another direction of the same stick or d-pad. `other_than` keeps an input that drives
// both ways from counting as its own opposite, and a bare "LS" is passed over because it has no
// direction.
bool has_base(const std::vector<std::string>& names, const std::string& base, const std::string& other_than) {
    for (const auto& n : names)
        if (n != other_than && pad_base(n) == base && n != base) return true;
    return false;
}

}  // namespace

std::string prompt_for_pair(const Bindings& b, std::string_view kind, std::string_view a, std::string_view z,
                            bool pad) {
    if (!pad) {
        const std::vector<std::string> na = shown_key_names(prompt_keys(b, kind, a));
        const std::vector<std::string> nz = shown_key_names(prompt_keys(b, kind, z));
        if (na.empty() && nz.empty()) return "(unbound)";
        // Keys pair up by position, both lists being in known_key_names() order: W, Up against S,
        // Down gives "W / S or Up / Down".
        if (na.size() == nz.size()) {
            std::vector<std::string> pairs;
            for (size_t i = 0; i < na.size(); ++i) pairs.push_back(na[i] + " / " + nz[i]);
            return join(pairs, " or ");
        }
        // They do not pair up: each way's keys apart.
        return (na.empty() ? "(unbound)" : join(na, ", ")) + " / " + (nz.empty() ? "(unbound)" : join(nz, ", "));
    }
    const std::vector<std::string> pa = prompt_pad_inputs(b, kind, a), pz = prompt_pad_inputs(b, kind, z);
    if (pa.empty() && pz.empty()) return "(unbound)";
    std::vector<std::string> both, only_a, only_z;
    for (const auto& n : pa) {
        const std::string base = pad_base(n);
        // "LS up" here and "LS down" in the other list fold into "LS"; "LB" has no direction to
        // drop and stays apart.
        if (base != n && has_base(pz, base, n)) add_unique(both, base);
        else only_a.push_back(n);
    }
    for (const auto& n : pz) {
        const std::string base = pad_base(n);
        // Nothing is added to `both` here: a match seen from this side was already found from the
        // other in the loop above.
        if (!(base != n && has_base(pa, base, n))) only_z.push_back(n);
    }
    std::vector<std::string> parts = both;
    if (!only_a.empty() || !only_z.empty())
        parts.push_back((only_a.empty() ? "(unbound)" : join(only_a, ", ")) + " / " +
                        (only_z.empty() ? "(unbound)" : join(only_z, ", ")));
    return join(parts, " or ");
}

std::string resolve_prompts(std::string_view text, const Bindings& b, std::string_view kind, bool pad) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        const size_t open = text.find('{', i);
        // Leaving the loop keeps `i` at the first character not yet copied, so the append after
        // the loop writes the rest unchanged.
        if (open == std::string_view::npos) break;
        const size_t close = text.find('}', open + 1);
        if (close == std::string_view::npos) break;
        out.append(text.substr(i, open - i));
        std::string_view token = text.substr(open + 1, close - open - 1);
        std::string_view k = kind;
        // The prefix is cut off only when it is a control kind; any other colon stays part of the
        // target.
        if (const size_t colon = token.find(':'); colon != std::string_view::npos && is_control_kind(token.substr(0, colon))) {
            k = token.substr(0, colon);
            token = token.substr(colon + 1);
        }
        const size_t bar = token.find('|');
        const std::string_view first = token.substr(0, bar), second = bar == std::string_view::npos ? "" : token.substr(bar + 1);
        // A second opening brace before the closing one makes the whole stretch literal, so in "{a
        // {Space}" the inner token is not replaced either.
        const bool plain = token.find('{') == std::string_view::npos;
        if (plain && bar == std::string_view::npos && parse_binding_target(token)) {
            out += prompt_for(b, k, token, pad);
        } else if (plain && bar != std::string_view::npos && parse_binding_target(first) && parse_binding_target(second)) {
            out += prompt_for_pair(b, k, first, second, pad);
        } else {
            out.append(text.substr(open, close - open + 1));
        }
        i = close + 1;
    }
    out.append(text.substr(std::min(i, text.size())));
    return out;
}

void PromptText::refresh(bool late) {
    auto* devices = Engine::current().find_subsystem<PlayerDevices>();
    static const Bindings defaults = default_bindings();
    const Bindings& b = devices ? devices->bindings() : defaults;
    // Generation 0 with the default bindings is also how PlayerDevices starts, so a label made
    // before the devices exist still holds once they do.
    const unsigned generation = devices ? devices->bindings_generation() : 0;
    const bool pad = devices && devices->prompts_for_pad();
    const bool pointer = devices && devices->prompts_for_pointer() && !pointer_text.empty();
    // With a fixed kind that shows at all times, the driven kind cannot alter the label: the scene
    // is not searched, and `driven` stays empty in the comparison below.
    const bool needs_driven = kind.empty() || only_while_driven;
    std::string driven;
    if (needs_driven)
        driven = late && devices ? devices->late_control_kind() : PlayerDevices::find_control_kind();
    // Runs every late frame, so this is the usual way out. The component's own strings are not
    // compared: a new `text` shows once one of these values changes.
    if (made_ && generation == generation_ && pad == pad_ && pointer == pointer_ && driven == kind_made_) return;
    made_ = true;
    generation_ = generation, pad_ = pad, pointer_ = pointer, kind_made_ = driven;
    Text* label = game_object().get_component<Text>();
    if (!label) return;
    // The driven kind is part of the remembered state, so the label fills again when the player is
    // back in that vehicle.
    if (only_while_driven && driven != kind) {
        label->text.clear();
        return;
    }
    // `pointer` and `pad` are never both true, so tokens inside `pointer_text` resolve to key
    // names.
    const std::string& source = pointer ? pointer_text : pad && !pad_text.empty() ? pad_text : text;
    label->text = resolve_prompts(source, b, kind.empty() ? driven : kind, pad);
}

}  // namespace engine
