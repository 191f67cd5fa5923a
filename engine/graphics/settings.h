// The player's settings: volumes, window, and control bindings, in a JSON file under the XDG
// config directory ($XDG_CONFIG_HOME/skyrun/settings.json, else ~/.config/skyrun/settings.json).
//
//   {"audio":   {"master": 1, "music": 0.8, "effects": 1},
//    "window":  {"width": 1280, "height": 720, "fullscreen": false, "vsync": true,
//                "pause_when_unfocused": true},
//    "keys":    {"Up": ["+Vertical", "+Mouse Y"], "Left Ctrl": ["Fire1"], "Q": []},
//    "gamepad": {"buttons": {"a": ["Fire1"]}, "axes": {"leftx": ["+Horizontal"]},
//                "dead_zone": 0.2}}
//
// Every part is optional; a key, button or axis listed replaces its default targets (an
// empty list unbinds it) and the rest keep theirs. Targets are written as bindings.h says.
// A file that cannot be used (malformed JSON, an unknown entry, a value out of range) is
// named in one log line and the defaults are used instead; a missing file means defaults.
#pragma once

#include <string>

#include "engine/graphics/bindings.h"

namespace engine {

struct AudioSettings {
    float master = 1.0f;
    float music = 0.8f;
    float effects = 1.0f;
};

struct WindowSettings {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    bool pause_when_unfocused = true;
};

struct Settings {
    AudioSettings audio;
    WindowSettings window;
    Bindings bindings = default_bindings();
};

// Reads `text` over the defaults. False, with the fault and where it is in `error`, when the
// text cannot be used; `out` is then left at the defaults.
bool parse_settings(const std::string& text, Settings& out, std::string& error);

// $XDG_CONFIG_HOME/skyrun/settings.json (an absolute XDG_CONFIG_HOME only, as the XDG rules
// say), else $HOME/.config/skyrun/settings.json; "" when neither is known.
std::string settings_path();

// The settings from `path`: defaults when it is missing; defaults and a log line naming the
// file and the fault when it is bad ("settings: <path>: <fault>; using the defaults").
Settings load_settings(const std::string& path);

}  // namespace engine
