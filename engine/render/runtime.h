// The window runtime: an SDL2 window with an OpenGL 3.3 core context, the 3D view, the UI
// (Dear ImGui), sound (SDL's audio device), and the devices (keyboard, mouse, touch, game
// controllers), attached to an engine as one of its subsystems.
//
//   auto rt = WindowRuntime::open(config, settings, error);   null + error when it cannot
//   rt->attach(engine);          input in the engine's input phase, drawing in its draw phase
//   while (rt->pump_events()) { engine.step(rt->frame_time()); rt->present(); }
//   rt->draw(); rt->save_screenshot("shot.png", error);         the current frame as a PNG
//   rt->detach();                before the engine goes; the runtime outlives it
//
// Focus: when the window loses focus (and the settings allow) the game's time scale goes to
// 0 and its audio pauses, and a "Paused" screen is drawn over everything; all come back as
// they were when focus returns. F11 toggles fullscreen at the desktop's resolution; the
// window's size is read through a WindowSizeSource every frame and on every resize, so the
// UI lays out on the size the window has after a switch. While the house advert banner is
// up, every canvas keeps clear of its strip (ui_safe_insets, set by the adverts). The activity indicator is
// drawn while the platform says it runs, and stopped once a scene other than the one it was
// started in is up. Headers here name no SDL, GL or ImGui types.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/platform/settings.h"
#include "engine/ui/ui_layout.h"
#include "engine/render/scene_renderer.h"

namespace engine {
class Engine;
}

namespace engine::render {

struct RuntimeConfig {
    std::string title = "Skyrun";
    bool hidden = false;        // benchmarks: draw without showing the window
    bool sound = true;          // open a sound device
    std::string sounds_dir;     // where the WAV clips are ("" for none)
    bool draw_every_frame = false;  // draw and show every frame, changed or not, the UI whole (comparisons)
    bool keep_ui_layer = true;      // the UI's settled items from a kept layer (see kept_layer_redraws)
};

class SoundOutput;

class WindowRuntime {
public:
    static std::unique_ptr<WindowRuntime> open(const RuntimeConfig& config, const Settings& settings,
                                               std::string& error);
    ~WindowRuntime();
    WindowRuntime(const WindowRuntime&) = delete;
    WindowRuntime& operator=(const WindowRuntime&) = delete;

    void attach(Engine& e);
    void detach();

    // Reads the window's events (input is applied in the engine's next input phase). False
    // once the player has closed the window.
    bool pump_events();
    // A replay: the window shows the recorded input playing; its own keys, pointers, pads,
    // size and focus reach nothing (closing it still stops the replay).
    void set_replaying(bool on);
    // Seconds since the previous call (the first call gives 1/60).
    double frame_time();
    // Shows the frame drawn in the draw phase, if one was: the draw phase draws only when the
    // picture would differ from the one on screen (the 3D view's parts, the UI's draw lists,
    // a new picture) or a key, a button, a touch or a window event asks for a frame; else the
    // window keeps its picture. Then waits for the frame's deadline: one display refresh
    // after the last with vsync (a virtual display, Xvfb, does not wait itself; nor does a
    // frame not shown), or 1 / the settings' frame cap if that is longer; deadlines are a
    // whole period apart, so 60 Hz runs at 60.0 frames a second.
    void present();
    // Shows what the caller drew into the back buffer itself, paced as present().
    void present_own_frame();
    // Frames shown so far.
    std::uint64_t frames_presented() const;
    // The UI's kept layer: items whose drawing has not changed for half a second are drawn
    // into a texture (again only when one of them changes, comes or goes) and pasted back
    // where they are; what changes is drawn live over it. Times the layer was drawn so far.
    std::uint64_t kept_layer_redraws() const;

    // Draws the current state of the loaded scenes into the back buffer, changed or not.
    void draw();
    // Waits until the GPU has done everything asked of it (benchmarks time whole frames).
    void finish();
    // The back buffer as a PNG (call after draw(), before present()).
    bool save_screenshot(const std::string& path, std::string& error);

    vec2 window_size() const;
    glm::ivec2 drawable_size() const;
    // Where both sizes are read from: the window's own unless a test puts in another (null
    // goes back to the window's). The frame is drawn, and the UI laid out, to what it says.
    void set_size_source(std::shared_ptr<const WindowSizeSource> source);
    void set_window_size(int width, int height);
    bool focused() const;
    bool paused_by_focus() const;
    const SceneStats& scene_stats() const;
    SoundOutput* sound() const;

    struct Impl;

private:
    WindowRuntime();
    std::unique_ptr<Impl> impl_;
};

// Where the game's WAV clips are: $SKYRUN_SOUNDS_DIR, else the data folder's sounds/, else
// assets/sounds beside the executable (or above it), else the build tree's; "" when none is
// found.
std::string find_sounds_dir(const char* argv0, const std::string& data_folder = {});

}  // namespace engine::render
