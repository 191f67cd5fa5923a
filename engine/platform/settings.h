// The player's settings: volumes, window, and control bindings, in a JSON file under the XDG
// config directory ($XDG_CONFIG_HOME/skyrun/settings.json, else ~/.config/skyrun/settings.json).
//
//   {"audio":   {"master": 1, "music": 0.8, "effects": 1},
//    "window":  {"width": 1280, "height": 720, "fullscreen": false, "vsync": true,
//                "pause_when_unfocused": true, "frame_cap": 0},
//    "keys":    {"Up": ["+Vertical", "+Mouse Y"], "Left Ctrl": ["Fire1"], "Q": []},
//    "gamepad": {"buttons": {"a": ["Fire1"]}, "axes": {"leftx": ["+Horizontal"], "-lefty": ["W"]},
//                "dead_zone": 0.2, "sensitivity": 1, "curve": 1},
//    "vehicles": {"helicopter": {"keys": {"Up": ["W"]}, "invert_pitch": true,
//                                "gamepad": {"buttons": {"dpup": ["W"]}, "axes": {"+lefty": ["S"]}}},
//                 "aeroplane": {"invert_pitch": false, "self_level": true}},
//    "keyboard_ramp": {"rise": 3, "fall": 3},
//    "views":   {"aeroplane": "cockpit", "car": "near"},
//    "promo":   {"feed": "http://127.0.0.1:8000/feed.xml"},
//    "prompts": "auto"}
//
// Every part is optional; a key, button or axis listed replaces its default targets (an
// empty list unbinds it) and the rest keep theirs. Targets are written as bindings.h says.
// A vehicle kind's tables (control_kinds()) work the same over that kind's defaults. An axis
// may be named by one half ("+leftx", "-lefty"). Sensitivity is 0.2-3 and the curve's power
// 1-3; invert_pitch is the aircraft's (aeroplane, helicopter), self_level the aeroplane's. "promo.feed" is the cross-promotion feed
// every promo reads instead of its scene's address ("" or absent: the scenes' own); whether
// it is an address the game fetches is decided where it is used, so a bad one never costs the
// player the rest of the file. "views" is the camera view each vehicle kind is shown in
// ("chase", "near" or "cockpit", camera_view.h), as the camera key left it. "frame_cap" is
// 30, 60 or 120 frames a second at most, or 0 for no cap (vsync still holds to the display).
// A file that cannot be used (malformed JSON, an unknown entry, a value out of range) is
// named in one log line and the defaults are used instead; a missing file means defaults.
#pragma once

#include <string>

#include <map>

#include "engine/fx/camera_view.h"
#include "engine/input/bindings.h"
#include "engine/input/player_devices.h"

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
    int frame_cap = 0;  // frames a second at most (30, 60 or 120); 0 for no cap
};

// The caps the Settings screen offers, in its order (0: no cap).
inline constexpr int kFrameCaps[] = {0, 30, 60, 120};

struct PromoSettings {
    std::string feed;
};

struct Settings {
    AudioSettings audio;
    WindowSettings window;
    Bindings bindings = default_bindings();
    PromoSettings promo;
    // Every vehicle kind (control_kinds()) has its entry.
    std::map<std::string, CameraView, std::less<>> views = default_views();

    static std::map<std::string, CameraView, std::less<>> default_views() {
        std::map<std::string, CameraView, std::less<>> v;
        for (auto k : control_kinds()) v[std::string(k)] = CameraView::Chase;
        return v;
    }
    // What the prompts name: the device in use, or one fixed ("prompts": "auto", "keyboard",
    // "gamepad").
    PromptChoice prompts = PromptChoice::Auto;
    // The ghost: which run it shows ("off", "best", "autopilot", "faster") and how solid it
    // looks (0 to 1). It is only drawn, so it is not part of what shapes play.
    struct Ghost {
        std::string show = "best";
        float opacity = 0.45f;
    } ghost;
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

// The text save_settings writes: audio, window, keyboard_ramp and views in full; of the key, pad and
// vehicle tables only what differs from default_bindings() (an unbound entry, or a default
// entry missing from `s`, as []); promo when a feed is set; prompts when not "auto". parse_settings reads it back as `s`.
std::string settings_to_json_text(const Settings& s);

// Writes `s` to `path` so that a crash or a full disk never leaves a half-written file: the
// folder is made if missing, the text goes to a temporary file beside it, is synced, and
// replaces the old file in one rename. An old file that cannot be used is not lost: it is
// moved to `path`.bad first, with a log line. False, with `error` naming the path and the
// reason, when the settings cannot be written; the old file is then as it was and no
// temporary file is left. (Should only the last step fail, syncing the folder, the new file
// is in place but may not last a power cut: that is reported as false too.)
bool save_settings(const Settings& s, const std::string& path, std::string& error);

}  // namespace engine
