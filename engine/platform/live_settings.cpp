/*
 * Keeps one process-wide Settings and a map of callbacks keyed by id. A change is stored first,
 * then given to the player devices, then to the callbacks in ascending id order. A callback that
 * reads the live settings therefore finds the new values.
 */
#include "engine/platform/live_settings.h"

#include <map>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/player_devices.h"

namespace engine {

namespace {
std::map<int, std::function<void(const Settings&)>>& appliers() {
    static std::map<int, std::function<void(const Settings&)>> a;
    return a;
}
}  // namespace

Settings& live_settings() {
    static Settings s;
    return s;
}

std::string& live_settings_path() {
    static std::string p;
    return p;
}

void apply_settings(const Settings& s) {
    live_settings() = s;
    // The devices belong to the running engine; headless this is all there is to do.
    if (Engine::exists()) {
        player_devices().set_bindings(s.bindings);
        player_devices().set_prompt_choice(s.prompts);
    }
    // The loop runs over a copy, so an applier may add or remove appliers without invalidating it;
    // one removed midway is still called this time.
    auto copy = appliers();
    for (auto& [id, fn] : copy) fn(s);
}

void fullscreen_changed(bool fullscreen) {
    // Also stops the recursion if an applier reports the same state back here.
    if (live_settings().window.fullscreen == fullscreen) return;
    Settings s = live_settings();
    s.window.fullscreen = fullscreen;
    apply_settings(s);
    if (const std::string& path = live_settings_path(); !path.empty()) {
        std::string err;
        if (!save_settings(s, path, err)) log_error(err);
    }
}

int add_settings_applier(std::function<void(const Settings&)> fn) {
    static int next = 1;
    appliers()[next] = std::move(fn);
    return next++;
}

void remove_settings_applier(int id) { appliers().erase(id); }

}  // namespace engine
