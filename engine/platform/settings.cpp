/*
 * Turns the player's settings into JSON text and back, and keeps that text in one file under the
 * user's config folder. Reading goes from load_settings to parse_settings, where small typed
 * readers take one entry each over a default and throw a Fault at the first entry they refuse, so
 * a file is taken whole or not at all. Writing goes from save_settings to settings_to_json_text,
 * which records bindings only as differences from default_bindings(). The two directions have to
 * agree: save_settings parses its own text before it touches the disk, and an entry added to the
 * writer must also be known to the parser. The file is replaced through a synced temporary and a
 * rename, and an old file that no longer reads is kept beside it as .bad.
 */
#include "engine/platform/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/json_file.h"
#include "engine/core/log.h"

namespace engine {

namespace {

using nlohmann::json;

// Carries the finished message from a reader up to parse_settings, the one place that catches it.
// It does not derive from std::exception, so a handler for that type would let it through.
struct Fault {
    std::string message;
};

// Builds messages such as "audio.master: expected a number from 0 to 1". Call it only from code
// that runs inside parse_settings, since nothing else here catches a Fault.
[[noreturn]] void fault(const std::string& where, const std::string& what) { throw Fault{where + ": " + what}; }

// Does two jobs: it refuses a value that is not an object, and it refuses names outside the list,
// so a misspelt entry is reported instead of silently ignored. With "bass" under audio the message
// is: audio: unknown entry "bass" (known: master, music, effects). A new setting has to be added
// to its section's list here as well as read.
void only_keys(const json& obj, const std::string& where, std::initializer_list<const char*> allowed) {
    if (!obj.is_object()) fault(where, "expected an object");
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        bool ok = false;
        for (const char* a : allowed) ok = ok || it.key() == a;
        if (!ok) {
            std::string names;
            for (const char* a : allowed) names += (names.empty() ? "" : ", ") + std::string(a);
            fault(where, "unknown entry \"" + it.key() + "\" (known: " + names + ")");
        }
    }
}

// The bounds are inclusive and tested on the double, before the value is narrowed to float: with
// hi = 1, 1.0000000001 is refused although it would round to 1.0f. The readers of this family
// return the fallback only when the entry is absent; one of the wrong type or size is a fault,
// never clamped.
float number(const json& obj, const char* key, float fallback, int lo, int hi, const std::string& where) {
    // The test has to come first: operator[] on a const json object has no defined result for a
    // missing key.
    if (!obj.contains(key)) return fallback;
    const json& v = obj[key];
    // Written as "not inside" rather than "below or above", so a value that compares false with
    // everything would be refused too.
    if (!v.is_number() || !(v.get<double>() >= lo && v.get<double>() <= hi))
        fault(where + "." + key, "expected a number from " + std::to_string(lo) + " to " + std::to_string(hi));
    return v.get<float>();
}

// A number within lo..hi that are not whole: named as the player writes them ("0.2 to 3").
float ranged(const json& obj, const char* key, float fallback, float lo, float hi, const char* range,
             const std::string& where) {
    if (!obj.contains(key)) return fallback;
    const json& v = obj[key];
    if (!v.is_number() || !(v.get<double>() >= lo && v.get<double>() <= hi))
        fault(where + "." + key, std::string("expected a number from ") + range);
    return v.get<float>();
}

// For shares of a whole, such as volumes, the dead zone and the ghost's opacity.
float unit_number(const json& obj, const char* key, float fallback, const std::string& where) {
    return number(obj, key, fallback, 0, 1, where);
}

std::string joined(const std::vector<std::string_view>& names) {
    std::string out;
    for (auto n : names) out += (out.empty() ? "" : ", ") + std::string(n);
    return out;
}

// Only JSON true and false pass; 0, 1 and "true" are faults.
bool flag(const json& obj, const char* key, bool fallback, const std::string& where) {
    if (!obj.contains(key)) return fallback;
    if (!obj[key].is_boolean()) fault(where + "." + key, "expected true or false");
    return obj[key].get<bool>();
}

// Takes only numbers written as integers, so 1280.0 is refused where 1280 is taken. The range is
// checked as long long before the narrowing to int, so a value too large for int is refused
// instead of wrapping.
int whole(const json& obj, const char* key, int fallback, int lo, int hi, const std::string& where) {
    if (!obj.contains(key)) return fallback;
    const json& v = obj[key];
    if (!v.is_number_integer() || v.get<long long>() < lo || v.get<long long>() > hi)
        fault(where + "." + key, "expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
    return v.get<int>();
}

// One bad target refuses the whole list, and with it the file. An empty array is valid and gives
// an empty list, which is how a file takes the targets away from a name that has some by default.
std::vector<BindingTarget> target_list(const json& v, const std::string& where) {
    if (!v.is_array()) fault(where, "expected a list of targets such as [\"+Horizontal\", \"Fire1\"]");
    std::vector<BindingTarget> out;
    for (const json& t : v) {
        if (!t.is_string()) fault(where, "targets are strings such as \"+Horizontal\" or \"Fire1\"");
        auto parsed = parse_binding_target(t.get<std::string>());
        if (!parsed) fault(where, "\"" + t.get<std::string>() + "\" is not a target (an axis is \"+Name\" or \"-Name\")");
        out.push_back(*parsed);
    }
    return out;
}

// Tells read_table which set of names the entries are checked against.
enum class Names { Keys, PadButtons, PadAxes };

// Lays the file's entries over whatever the table already holds: a listed name gets a new list, a
// name not listed keeps its old one. If the defaults bind Left and Right and the file lists only
// Left, Right stays as it was.
void read_table(const json& obj, const std::string& where, BindingTable& table, Names names) {
    if (!obj.is_object()) fault(where, "expected an object of names to target lists");
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        std::string name = it.key();
        if (names == Names::Keys) {
            // Tables are keyed by the canonical name, so another accepted spelling replaces the
            // default entry rather than adding a second one. If a file uses two spellings of one
            // key, the later in the object's sorted order wins.
            name = canonical_key_name(name);
            if (name.empty()) fault(where, "no key named \"" + it.key() + "\" (keys are named as \"Left\", \"Left Ctrl\", \"A\", \"7\", \"F11\")");
        } else {
            // For axes this list serves only the error message; the test itself is
            // is_known_pad_axis, which also takes the signed halves that the list need not spell
            // out.
            const auto& known = names == Names::PadAxes ? known_pad_axes() : known_pad_buttons();
            bool ok = false;
            if (names == Names::PadAxes) ok = is_known_pad_axis(name);  // "+leftx" is half of one
            else for (auto k : known) ok = ok || k == name;
            if (!ok) fault(where, "unknown name \"" + name + "\" (known: " + joined(known) + ")");
        }
        // Assignment, not appending: the default targets of this name are gone once the file lists
        // it. The fault location uses the name as the player wrote it, not the canonical one.
        table[name] = target_list(it.value(), where + "." + it.key());
    }
}

// Shared by the general gamepad section and by each vehicle's own. It does not check the names in
// g, because the two sections allow different ones; callers run only_keys first.
void read_pad_tables(const json& g, const std::string& where, BindingTable& buttons, BindingTable& axes) {
    if (g.contains("buttons")) read_table(g["buttons"], where + ".buttons", buttons, Names::PadButtons);
    if (g.contains("axes")) read_table(g["axes"], where + ".axes", axes, Names::PadAxes);
}

// Each kind is checked against its own list of entries, so self_level under "helicopter" is a
// fault that names the place as vehicles.helicopter.
void read_vehicles(const json& v, Bindings& b) {
    if (!v.is_object()) fault("vehicles", "expected an object of vehicle kinds (known: " + joined(control_kinds()) + ")");
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (!is_control_kind(it.key()))
            fault("vehicles", "unknown vehicle kind \"" + it.key() + "\" (known: " + joined(control_kinds()) + ")");
        const std::string where = "vehicles." + it.key();
        const json& k = it.value();
        // Pitch turns round for aircraft; only the aeroplane holds a bank to level.
        if (it.key() == "aeroplane") only_keys(k, where, {"keys", "gamepad", "invert_pitch", "self_level"});
        else if (it.key() == "helicopter") only_keys(k, where, {"keys", "gamepad", "invert_pitch"});
        else only_keys(k, where, {"keys", "gamepad"});
        // Over this kind's own defaults: what the file lists replaces them entry by entry.
        BindingSet& set = b.kinds[it.key()];
        // Where a kind may not have a flag, only_keys has already refused it, so these two reads
        // then just hand back the value the set had.
        set.invert_pitch = flag(k, "invert_pitch", set.invert_pitch, where);
        set.self_level = flag(k, "self_level", set.self_level, where);
        if (k.contains("keys")) read_table(k["keys"], where + ".keys", set.keys, Names::Keys);
        if (k.contains("gamepad")) {
            const json& g = k["gamepad"];
            only_keys(g, where + ".gamepad", {"buttons", "axes"});
            read_pad_tables(g, where + ".gamepad", set.pad_buttons, set.pad_axes);
        }
    }
}

}  // namespace

// On success `out` holds the defaults with the file's entries laid over them; on failure it holds
// plain defaults and `error` names the first fault met. An empty object {} is valid and gives the
// defaults.
bool parse_settings(const std::string& text, Settings& out, std::string& error) {
    out = Settings{};
    // Filled apart from `out`, so a fault halfway through, say a good audio section and then a bad
    // window, leaves none of the file's values behind.
    Settings s;
    try {
        json doc;
        JsonError bad;
        if (!parse_json(text, doc, bad)) {
            // Named by its key when the fault sits in a value (1e400 as audio.master).
            std::string key = bad.at.empty() ? "file" : bad.at.substr(1);
            // Turns the parser's slash path into the dotted form used by the other faults:
            // "/audio/master" loses its first slash and becomes "audio.master".
            std::replace(key.begin(), key.end(), '/', '.');
            fault(key, bad.place_and_what());
        }
        only_keys(doc, "settings", {"audio", "window", "keys", "gamepad", "vehicles", "keyboard_ramp", "promo", "views", "prompts", "ghost"});
        if (doc.contains("audio")) {
            const json& a = doc["audio"];
            only_keys(a, "audio", {"master", "music", "effects"});
            s.audio.master = unit_number(a, "master", s.audio.master, "audio");
            s.audio.music = unit_number(a, "music", s.audio.music, "audio");
            s.audio.effects = unit_number(a, "effects", s.audio.effects, "audio");
        }
        if (doc.contains("window")) {
            const json& w = doc["window"];
            only_keys(w, "window", {"width", "height", "fullscreen", "vsync", "pause_when_unfocused", "frame_cap"});
            s.window.width = whole(w, "width", s.window.width, 320, 16384, "window");
            s.window.height = whole(w, "height", s.window.height, 200, 16384, "window");
            s.window.fullscreen = flag(w, "fullscreen", s.window.fullscreen, "window");
            s.window.vsync = flag(w, "vsync", s.window.vsync, "window");
            s.window.pause_when_unfocused = flag(w, "pause_when_unfocused", s.window.pause_when_unfocused, "window");
            // A fixed set of values rather than a range, so it cannot go through whole(): 45 lies
            // between two caps but is refused. The integer test comes first because get<long long>
            // on a string would throw something other than a Fault.
            if (w.contains("frame_cap")) {
                const json& c = w["frame_cap"];
                const bool known = c.is_number_integer() &&
                                   std::find(std::begin(kFrameCaps), std::end(kFrameCaps), c.get<long long>()) != std::end(kFrameCaps);
                if (!known) fault("window.frame_cap", "expected 30, 60, 120 or 0 (no cap)");
                s.window.frame_cap = c.get<int>();
            }
        }
        if (doc.contains("keys")) read_table(doc["keys"], "keys", s.bindings.keys, Names::Keys);
        if (doc.contains("gamepad")) {
            const json& g = doc["gamepad"];
            only_keys(g, "gamepad", {"buttons", "axes", "dead_zone", "sensitivity", "curve"});
            read_pad_tables(g, "gamepad", s.bindings.pad_buttons, s.bindings.pad_axes);
            s.bindings.pad_dead_zone = unit_number(g, "dead_zone", s.bindings.pad_dead_zone, "gamepad");
            s.bindings.pad_sensitivity =
                ranged(g, "sensitivity", s.bindings.pad_sensitivity, 0.2f, 3, "0.2 to 3", "gamepad");
            s.bindings.pad_curve = ranged(g, "curve", s.bindings.pad_curve, 1, 3, "1 to 3", "gamepad");
        }
        if (doc.contains("vehicles")) read_vehicles(doc["vehicles"], s.bindings);
        if (doc.contains("keyboard_ramp")) {
            const json& r = doc["keyboard_ramp"];
            only_keys(r, "keyboard_ramp", {"rise", "fall"});
            s.bindings.ramp_rise = number(r, "rise", s.bindings.ramp_rise, 0, 100, "keyboard_ramp");
            s.bindings.ramp_fall = number(r, "fall", s.bindings.ramp_fall, 0, 100, "keyboard_ramp");
        }
        if (doc.contains("views")) {
            const json& v = doc["views"];
            // Checked by hand because the allowed names come from control_kinds() and not from a
            // fixed list as only_keys takes.
            if (!v.is_object()) fault("views", "expected an object of vehicle kinds (known: " + joined(control_kinds()) + ")");
            for (auto it = v.begin(); it != v.end(); ++it) {
                if (!is_control_kind(it.key()))
                    fault("views", "unknown vehicle kind \"" + it.key() + "\" (known: " + joined(control_kinds()) + ")");
                // A value that is not a string becomes nullopt, so it ends in the same message as
                // an unknown view name.
                const auto view = it.value().is_string() ? camera_view_from_name(it.value().get<std::string>())
                                                         : std::nullopt;
                if (!view) fault("views." + it.key(), "expected \"chase\", \"near\" or \"cockpit\"");
                s.views[it.key()] = *view;
            }
        }
        if (doc.contains("promo")) {
            const json& p = doc["promo"];
            only_keys(p, "promo", {"feed"});
            if (p.contains("feed")) {
                if (!p["feed"].is_string()) fault("promo.feed", "expected a text (the feed's address)");
                s.promo.feed = p["feed"].get<std::string>();
            }
        }
        if (doc.contains("prompts")) {
            const json& p = doc["prompts"];
            // Stays false both for a value that is not a string and for a name that matches no
            // choice. The names come from prompt_choice_name, the function the writer uses, so the
            // two directions cannot drift apart.
            bool known = false;
            for (PromptChoice c : {PromptChoice::Auto, PromptChoice::Keyboard, PromptChoice::Gamepad})
                if (p.is_string() && p.get<std::string>() == prompt_choice_name(c)) s.prompts = c, known = true;
            if (!known) fault("prompts", "expected \"auto\", \"keyboard\" or \"gamepad\"");
        }
        if (doc.contains("ghost")) {
            const json& g = doc["ghost"];
            only_keys(g, "ghost", {"show", "opacity"});
            if (g.contains("show")) {
                const json& v = g["show"];
                // The choice is kept as its text, so this list is what limits ghost.show to known
                // words; a new one must be added here or a file holding it is refused whole.
                const std::string_view shows[] = {"off", "best", "autopilot", "faster"};
                if (!v.is_string() || std::find(std::begin(shows), std::end(shows), v.get<std::string>()) == std::end(shows))
                    fault("ghost.show", "expected \"off\", \"best\", \"autopilot\" or \"faster\"");
                s.ghost.show = v.get<std::string>();
            }
            s.ghost.opacity = unit_number(g, "opacity", s.ghost.opacity, "ghost");
        }
    } catch (const Fault& f) {
        error = f.message;
        return false;
    }
    out = std::move(s);
    return true;
}

// A relative or empty XDG_CONFIG_HOME is passed over in favour of HOME. With XDG_CONFIG_HOME=/x
// the result is /x/skyrun/settings.json. With neither variable usable it is empty, which
// load_settings reads as "use the defaults" and save_settings reports as an error.
std::string settings_path() {
    namespace fs = std::filesystem;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x && fs::path(x).is_absolute())
        return (fs::path(x) / "skyrun" / "settings.json").string();
    if (const char* h = std::getenv("HOME"); h && *h) return (fs::path(h) / ".config" / "skyrun" / "settings.json").string();
    return {};
}

// Does not fail towards the caller: trouble with the file goes to the log and the defaults come
// back. A missing file is the normal first start and is not logged.
Settings load_settings(const std::string& path) {
    Settings s;
    if (path.empty()) return s;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return s;
    std::string text, error;
    if (!read_capped_file(path, kSettingsFileCap, text, error)) {
        // "PATH: cannot be read (reason)" or "PATH: larger than N bytes".
        log_error("settings: " + error + "; using the defaults");
        return s;
    }
    if (!parse_settings(text, s, error)) {
        log_error("settings: " + path + ": " + error + "; using the defaults");
        return Settings{};
    }
    log("settings: read " + path);
    return s;
}

// --- writing -----------------------------------------------------------------------------------

namespace {

using ordered = nlohmann::ordered_json;

// The float as the shortest decimal that reads back as the same float, so 0.3f is written
// "0.3" rather than 0.30000001192092896. The file is read as doubles, hence the check.
ordered number_value(float f) {
    // JSON has no NaN or infinity; null fails the reader's is_number test, so save_settings stops
    // with the field's name.
    if (!std::isfinite(f)) return nullptr;  // read back, it is refused by name
    char buf[64];
    auto end = std::to_chars(buf, buf + sizeof buf, f).ptr;
    double d = 0;
    std::from_chars(buf, end, d);
    // Rounding the text first to double and then to float can, in rare halfway cases, land on a
    // neighbouring float. The float's own exact double is used then: longer to read, but the same
    // value.
    if (static_cast<float>(d) != f) d = f;
    return d;
}

// A bound name with no targets gives [], the same text table_changes writes for a removed name;
// both read back as a name with an empty list.
ordered targets_value(const std::vector<BindingTarget>& list) {
    ordered out = ordered::array();
    for (const BindingTarget& t : list) out.push_back(binding_target_text(t));
    return out;
}

// What `now` changes of `defaults`: entries that differ or are new, and [] for a default
// entry `now` no longer has. In name order.
ordered table_changes(const BindingTable& now, const BindingTable& defaults) {
    // A sorted map, because changed and removed names are found in two passes but must come out as
    // one ordered run. If the defaults bind A and B and `now` has A unchanged, no B and a new C,
    // the result is B: [] and then C with its targets.
    std::map<std::string, ordered> changes;
    for (const auto& [name, list] : now) {
        // Lists are compared whole and in order, so the same targets in another order count as a
        // change.
        auto d = defaults.find(name);
        if (d == defaults.end() || d->second != list) changes[name] = targets_value(list);
    }
    for (const auto& [name, list] : defaults)
        if (!now.count(name)) changes[name] = ordered::array();
    ordered out = ordered::object();
    for (auto& [name, v] : changes) out[name] = std::move(v);
    return out;
}

// The kinds in control_kinds() come first and in that order, whichever map holds them, which keeps
// the text the same from one save to the next.
ordered vehicle_changes(const Bindings& now, const Bindings& defaults) {
    std::vector<std::string> kinds;
    for (auto k : control_kinds()) kinds.emplace_back(k);
    // Kinds the game does not know are written too, so that the check of the text refuses them.
    for (const Bindings* b : {&now, &defaults})
        for (const auto& [k, set] : b->kinds)
            if (std::find(kinds.begin(), kinds.end(), k) == kinds.end()) kinds.push_back(k);
    // Stands in for a kind that one side lacks: its entries then all count as new, or, when `now`
    // is the side without it, each default entry is written as [].
    const BindingSet none;
    ordered out = ordered::object();
    for (const std::string& k : kinds) {
        auto n = now.kinds.find(k);
        auto d = defaults.kinds.find(k);
        const BindingSet& ns = n == now.kinds.end() ? none : n->second;
        const BindingSet& ds = d == defaults.kinds.end() ? none : d->second;
        ordered keys = table_changes(ns.keys, ds.keys);
        ordered buttons = table_changes(ns.pad_buttons, ds.pad_buttons);
        ordered axes = table_changes(ns.pad_axes, ds.pad_axes);
        // A kind with no changed table and both flags off gets no entry at all, so untouched
        // vehicles leave "vehicles" as {}.
        if (keys.empty() && buttons.empty() && axes.empty() && !ns.invert_pitch && !ns.self_level) continue;
        ordered kind = ordered::object();
        if (ns.invert_pitch) kind["invert_pitch"] = true;
        // Written whatever the kind is. On a kind that may not have the flag, parse_settings
        // refuses the text and the save stops before the disk is touched.
        if (ns.self_level) kind["self_level"] = true;
        if (!keys.empty()) kind["keys"] = std::move(keys);
        if (!buttons.empty() || !axes.empty()) {
            ordered pad = ordered::object();
            if (!buttons.empty()) pad["buttons"] = std::move(buttons);
            if (!axes.empty()) pad["axes"] = std::move(axes);
            kind["gamepad"] = std::move(pad);
        }
        out[k] = std::move(kind);
    }
    return out;
}

// Bytes that are not valid UTF-8 come out as the replacement character; with the default handler
// dump() would throw instead.
std::string scalar_text(const ordered& v) { return v.dump(-1, ' ', false, ordered::error_handler_t::replace); }

// Objects one entry a line; a list of targets stays on its line, as a player would write it.
void write_pretty(const ordered& v, int depth, std::string& out) {
    // An empty object falls through to scalar_text and is written as {} on its own line.
    // Indentation is two spaces a level: entries at depth 0 get two, those one level down four.
    if (v.is_object() && !v.empty()) {
        out += "{\n";
        size_t i = 0;
        for (auto it = v.begin(); it != v.end(); ++it, ++i) {
            out.append(static_cast<size_t>(depth + 1) * 2, ' ');
            out += scalar_text(it.key()) + ": ";
            write_pretty(it.value(), depth + 1, out);
            out += i + 1 < v.size() ? ",\n" : "\n";
        }
        out.append(static_cast<size_t>(depth) * 2, ' ');
        out += '}';
    } else if (v.is_array()) {
        out += '[';
        // Elements are written compactly by dump(), with no further line breaks; the arrays made
        // here hold only strings.
        for (size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + scalar_text(v[i]);
        out += ']';
    } else {
        out += scalar_text(v);
    }
}

std::string os_reason(int err) { return std::strerror(err); }

// Gives 0 or the errno of the failed write. write() may take only part of the text, so the loop
// goes on from what was taken, and a call interrupted by a signal is repeated.
int write_whole(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        done += static_cast<size_t>(n);
    }
    return 0;
}

}  // namespace

// Sections come out in the order they are added, since ordered_json keeps insertion order. Binding
// tables hold only changes, so reading the text back gives the same bindings only while a fresh
// Settings starts from the same default_bindings().
std::string settings_to_json_text(const Settings& s) {
    const Bindings defaults = default_bindings();
    const Bindings& b = s.bindings;
    ordered doc = ordered::object();
    doc["audio"] = {{"master", number_value(s.audio.master)},
                    {"music", number_value(s.audio.music)},
                    {"effects", number_value(s.audio.effects)}};
    doc["window"] = {{"width", s.window.width},
                     {"height", s.window.height},
                     {"fullscreen", s.window.fullscreen},
                     {"vsync", s.window.vsync},
                     {"pause_when_unfocused", s.window.pause_when_unfocused}};
    // Written only when there is one, so files and recordings without it read as before.
    if (s.window.frame_cap != 0) doc["window"]["frame_cap"] = s.window.frame_cap;
    doc["keys"] = table_changes(b.keys, defaults.keys);
    doc["gamepad"] = {{"buttons", table_changes(b.pad_buttons, defaults.pad_buttons)},
                      {"axes", table_changes(b.pad_axes, defaults.pad_axes)},
                      {"dead_zone", number_value(b.pad_dead_zone)},
                      {"sensitivity", number_value(b.pad_sensitivity)},
                      {"curve", number_value(b.pad_curve)}};
    doc["vehicles"] = vehicle_changes(b, defaults);
    doc["keyboard_ramp"] = {{"rise", number_value(b.ramp_rise)}, {"fall", number_value(b.ramp_fall)}};
    ordered views = ordered::object();
    for (const auto& [kind, view] : s.views) views[kind] = camera_view_name(view);
    doc["views"] = std::move(views);
    if (!s.promo.feed.empty()) doc["promo"] = {{"feed", s.promo.feed}};
    if (s.prompts != PromptChoice::Auto) doc["prompts"] = prompt_choice_name(s.prompts);
    // Either value being changed writes both, so an opacity changed alone is stored together with
    // the default show.
    if (s.ghost.show != Settings::Ghost{}.show || s.ghost.opacity != Settings::Ghost{}.opacity)
        doc["ghost"] = {{"show", s.ghost.show}, {"opacity", number_value(s.ghost.opacity)}};
    std::string out;
    write_pretty(doc, 0, out);
    out += '\n';
    return out;
}

// Returns true only when the new text and its folder entry have been synced. Until the renames
// near the end, a failure leaves the player's file as it was; a failure in the folder sync after
// them returns false although the new file is already in place, and its message then says
// "written, but".
bool save_settings(const Settings& s, const std::string& path, std::string& error) {
    namespace fs = std::filesystem;
    if (path.empty()) {
        error = "settings: nowhere to save them (neither XDG_CONFIG_HOME nor HOME is set)";
        return false;
    }
    const std::string failed = "settings: cannot save " + path + ": ";
    const std::string text = settings_to_json_text(s);
    {
        // A file the next start would refuse loses every setting in it: refuse it here.
        Settings back;
        std::string fault;
        if (!parse_settings(text, back, fault)) {
            error = failed + "the settings are not valid (" + fault + ")";
            return false;
        }
    }

    fs::path dir = fs::path(path).parent_path();
    // A bare file name has no parent path; the folder still needs a name, as it is opened and
    // synced at the end.
    if (dir.empty()) dir = ".";
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        error = failed + "cannot make the folder " + dir.string() + " (" + ec.message() + ")";
        return false;
    }

    // What is there now: a file the player can no longer use is kept aside, never overwritten.
    std::string bad_fault;
    mode_t mode = 0644;
    struct stat st {};
    // lstat looks at the name itself, so a symbolic link is not a regular file here and the new
    // file gets 0644. The later rename replaces the link, not what it points to. ENOENT is the
    // ordinary first save.
    if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISREG(st.st_mode)) mode = st.st_mode & 07777;
        // Read as the game reads it at start: capped, and never waiting on a FIFO.
        std::string old, unread;
        if (!read_capped_file(path, kSettingsFileCap, old, unread)) {
            // Drops a leading "PATH: " from the reader's message, because the log line below names
            // the path itself: "/x/settings.json: larger than N bytes" becomes "larger than N
            // bytes".
            bad_fault = unread.substr(unread.rfind(path + ": ", 0) == 0 ? path.size() + 2 : 0);
        } else {
            Settings parsed;
            std::string fault;
            if (!parse_settings(old, parsed, fault)) bad_fault = fault;
        }
    } else if (errno != ENOENT) {
        error = failed + "cannot look at it (" + os_reason(errno) + ")";
        return false;
    }
    const std::string bad = path + ".bad";

    // Made in the target's own folder because rename() cannot cross file systems. mkostemp writes
    // the chosen name into tmp, so from here on tmp is the real path.
    std::string tmp = path + ".XXXXXX";
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        error = failed + "cannot make a temporary file in " + dir.string() + " (" + os_reason(errno) + ")";
        return false;
    }
    // Takes the error number as an argument because close and unlink may change errno before the
    // message is built. Removes the temporary, so a failed save leaves no stray file.
    auto give_up = [&](const std::string& what, int err) {
        if (fd >= 0) ::close(fd);
        ::unlink(tmp.c_str());
        error = failed + what + " (" + os_reason(err) + ")";
        return false;
    };
    // mkostemp creates the file with mode 0600; this carries over the old file's permissions, or
    // 0644, without the umask taking part.
    if (::fchmod(fd, mode) != 0) return give_up("cannot set the mode of " + tmp, errno);
    if (const int err = write_whole(fd, text)) return give_up("cannot write " + tmp, err);
    // Has to come before the rename: otherwise a power cut could leave the new name pointing at a
    // file whose contents never reached the disk.
    if (::fsync(fd) != 0) return give_up("cannot sync " + tmp, errno);
    const int closed = ::close(fd);
    // Cleared even when close failed, so that give_up does not close the number a second time.
    fd = -1;
    if (closed != 0) return give_up("cannot write " + tmp, errno);

    const bool keep_bad = !bad_fault.empty();
    // Moves an unreadable old file out of the way, replacing an earlier .bad. From here until the
    // next rename there is no file at `path`; a crash in between leaves the old text under .bad,
    // and the next start uses the defaults.
    if (keep_bad && ::rename(path.c_str(), bad.c_str()) != 0)
        return give_up("cannot keep the old file as " + bad, errno);
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        // Kept now, because the rename that puts the old file back may overwrite errno and the
        // message should give the first failure.
        const int err = errno;
        // Put the player's file back; should even that fail, it is still whole as .bad.
        if (keep_bad && ::rename(bad.c_str(), path.c_str()) != 0)
            log_error("settings: " + path + " had an error (" + bad_fault + "); kept it as " + bad);
        return give_up("cannot put the new file in place", err);
    }
    if (keep_bad) log_error("settings: " + path + " had an error (" + bad_fault + "); kept it as " + bad);

    // The rename lasts a power cut only once the folder is synced too.
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) {
        error = failed + "written, but cannot open the folder " + dir.string() + " to sync it (" + os_reason(errno) + ")";
        return false;
    }
    const bool synced = ::fsync(dfd) == 0 || errno == EINVAL;  // EINVAL: a folder that has nothing to sync
    // Saved before close, which may change errno; it is used only when the sync failed.
    const int sync_err = errno;
    ::close(dfd);
    if (!synced) {
        error = failed + "written, but the folder " + dir.string() + " cannot be synced (" + os_reason(sync_err) + ")";
        return false;
    }
    return true;
}

}  // namespace engine
