/*
 * Reads the settings JSON strictly, finds where it lives and falls back to defaults when it cannot
 * be used. load_settings reads the file and hands its text to parse_settings, which walks the
 * sections with small checking helpers. Those helpers take the current value as fallback, so an
 * absent entry keeps its default, and they report a bad one by throwing Fault. parse_settings
 * catches that and turns it into false plus a message, so one bad entry rejects the whole text.
 */
#include "engine/graphics/settings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/log.h"

namespace engine {

namespace {

using nlohmann::json;

struct Fault {
    std::string message;
};

// The `where` prefix is the path of the entry, so a bad volume reads "audio.music: expected a
// number from 0 to 1".
[[noreturn]] void fault(const std::string& where, const std::string& what) { throw Fault{where + ": " + what}; }

// Also establishes that obj is an object, which the lookups after it depend on; call it before
// reading entries from a section.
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

float unit_number(const json& obj, const char* key, float fallback, const std::string& where) {
    if (!obj.contains(key)) return fallback;
    // The contains test above must come first: operator[] on a const json has undefined behaviour
    // when the key is absent.
    const json& v = obj[key];
    if (!v.is_number() || !(v.get<double>() >= 0 && v.get<double>() <= 1))
        fault(where + "." + key, "expected a number from 0 to 1");
    return v.get<float>();
}

bool flag(const json& obj, const char* key, bool fallback, const std::string& where) {
    if (!obj.contains(key)) return fallback;
    if (!obj[key].is_boolean()) fault(where + "." + key, "expected true or false");
    return obj[key].get<bool>();
}

// Both bounds are inclusive. A number written with a fraction, such as 1280.0, is parsed as
// floating point and refused. The range is tested as long long, before the value is narrowed to
// int.
int whole(const json& obj, const char* key, int fallback, int lo, int hi, const std::string& where) {
    if (!obj.contains(key)) return fallback;
    const json& v = obj[key];
    if (!v.is_number_integer() || v.get<long long>() < lo || v.get<long long>() > hi)
        fault(where + "." + key, "expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
    return v.get<int>();
}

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

// With `keys` set, names are matched without regard to case through canonical_key_name and `known`
// is not consulted; otherwise a name must equal one in `known` exactly.
void read_table(const json& obj, const std::string& where, BindingTable& table,
                const std::vector<std::string_view>& known, bool keys) {
    if (!obj.is_object()) fault(where, "expected an object of names to target lists");
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        std::string name = it.key();
        if (keys) {
            // Storing under the canonical name makes "left ctrl" replace the default "Left Ctrl"
            // entry instead of adding a second one beside it. If the text spells one key in two
            // ways, the one visited later wins.
            name = canonical_key_name(name);
            if (name.empty()) fault(where, "no key named \"" + it.key() + "\" (keys are named as \"Left\", \"Left Ctrl\", \"A\", \"7\", \"F11\")");
        } else {
            bool ok = false;
            for (auto k : known) ok = ok || k == name;
            if (!ok) {
                std::string names;
                for (auto k : known) names += (names.empty() ? "" : ", ") + std::string(k);
                fault(where, "unknown name \"" + name + "\" (known: " + names + ")");
            }
        }
        table[name] = target_list(it.value(), where + "." + it.key());
    }
}

}  // namespace

bool parse_settings(const std::string& text, Settings& out, std::string& error) {
    // Everything is read into the local s, and out receives it only after the last check. If audio
    // is read well and window.width is then 100, below the minimum of 320, the audio values are
    // dropped too and out keeps the defaults set here.
    out = Settings{};
    Settings s;
    try {
        json doc;
        try {
            doc = json::parse(text);
        } catch (const json::parse_error& e) {
            // Rethrown as a Fault, this leaves the inner try and lands in the outer handler, so
            // syntax errors and bad entries are reported the same way.
            fault("file", std::string("malformed JSON (") + e.what() + ")");
        }
        only_keys(doc, "settings", {"audio", "window", "keys", "gamepad"});
        if (doc.contains("audio")) {
            const json& a = doc["audio"];
            only_keys(a, "audio", {"master", "music", "effects"});
            s.audio.master = unit_number(a, "master", s.audio.master, "audio");
            s.audio.music = unit_number(a, "music", s.audio.music, "audio");
            s.audio.effects = unit_number(a, "effects", s.audio.effects, "audio");
        }
        if (doc.contains("window")) {
            const json& w = doc["window"];
            only_keys(w, "window", {"width", "height", "fullscreen", "vsync", "pause_when_unfocused"});
            s.window.width = whole(w, "width", s.window.width, 320, 16384, "window");
            s.window.height = whole(w, "height", s.window.height, 200, 16384, "window");
            s.window.fullscreen = flag(w, "fullscreen", s.window.fullscreen, "window");
            s.window.vsync = flag(w, "vsync", s.window.vsync, "window");
            s.window.pause_when_unfocused = flag(w, "pause_when_unfocused", s.window.pause_when_unfocused, "window");
        }
        if (doc.contains("keys")) read_table(doc["keys"], "keys", s.bindings.keys, known_key_names(), true);
        if (doc.contains("gamepad")) {
            const json& g = doc["gamepad"];
            only_keys(g, "gamepad", {"buttons", "axes", "dead_zone"});
            if (g.contains("buttons")) read_table(g["buttons"], "gamepad.buttons", s.bindings.pad_buttons, known_pad_buttons(), false);
            if (g.contains("axes")) read_table(g["axes"], "gamepad.axes", s.bindings.pad_axes, known_pad_axes(), false);
            s.bindings.pad_dead_zone = unit_number(g, "dead_zone", s.bindings.pad_dead_zone, "gamepad");
        }
    } catch (const Fault& f) {
        error = f.message;
        return false;
    }
    out = std::move(s);
    return true;
}

// A variable that is unset or empty is passed over, and so is a relative XDG_CONFIG_HOME; the
// lookup then goes on to HOME.
std::string settings_path() {
    namespace fs = std::filesystem;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x && fs::path(x).is_absolute())
        return (fs::path(x) / "skyrun" / "settings.json").string();
    if (const char* h = std::getenv("HOME"); h && *h) return (fs::path(h) / ".config" / "skyrun" / "settings.json").string();
    return {};
}

Settings load_settings(const std::string& path) {
    Settings s;
    if (path.empty()) return s;
    std::error_code ec;
    // The error_code overload does not throw. A path whose existence cannot be determined gives
    // false here and is treated like a missing file, without a log line.
    if (!std::filesystem::exists(path, ec)) return s;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log_error("settings: " + path + ": cannot be read; using the defaults");
        return s;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::string error;
    if (!parse_settings(ss.str(), s, error)) {
        log_error("settings: " + path + ": " + error + "; using the defaults");
        return Settings{};
    }
    log("settings: read " + path);
    return s;
}

}  // namespace engine
