// The settings the running game uses, and the one way to change them while it runs: the
// Settings screen asks, the window, the sound and the player's devices follow.
//
//   live_settings()              what the game runs with now (the defaults until the window
//                                mode loads the player's file; headless runs keep them)
//   live_settings_path()         where a save goes ("" headless: nothing is written)
//   apply_settings(s)            s becomes the live settings and every applier hears of it
//                                at once (volumes, fullscreen, vsync, bindings, ramp)
//   fullscreen_changed(on)       the window's own key (F11) went fullscreen or back: the
//                                live settings follow, so the Settings screen reads it, and
//                                are written where there is a file (as the screen saves)
//   add_settings_applier(fn)     the window runtime's hook; returns an id for
//   remove_settings_applier(id)  when the runtime goes
#pragma once

#include <functional>
#include <string>

#include "engine/platform/settings.h"

namespace engine {

Settings& live_settings();
std::string& live_settings_path();
void apply_settings(const Settings& s);
void fullscreen_changed(bool fullscreen);
int add_settings_applier(std::function<void(const Settings&)> fn);
void remove_settings_applier(int id);

}  // namespace engine
