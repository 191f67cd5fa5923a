#include "engine/fx/camera_view.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/live_settings.h"

namespace engine {

namespace {
// The frame the camera key was last taken in, kept by the engine it was taken in.
struct CameraKey : Subsystem {
    long long taken_in = -1;
};
}  // namespace

const char* camera_view_name(CameraView v) {
    switch (v) {
        case CameraView::Chase: return "chase";
        case CameraView::Near: return "near";
        case CameraView::Cockpit: return "cockpit";
    }
    return "chase";
}

std::optional<CameraView> camera_view_from_name(std::string_view name) {
    for (CameraView v : {CameraView::Chase, CameraView::Near, CameraView::Cockpit})
        if (name == camera_view_name(v)) return v;
    return std::nullopt;
}

CameraView next_camera_view(CameraView v) {
    switch (v) {
        case CameraView::Chase: return CameraView::Near;
        case CameraView::Near: return CameraView::Cockpit;
        case CameraView::Cockpit: return CameraView::Chase;
    }
    return CameraView::Chase;
}

CameraView camera_view_of(std::string_view kind) {
    const auto& views = live_settings().views;
    auto it = views.find(kind);
    return it == views.end() ? CameraView::Chase : it->second;
}

bool take_camera_key(std::string_view kind) {
    Engine& e = Engine::current();
    if (!e.input().button_down(kCameraButton) || kind.empty()) return false;
    // Two cameras asking in one frame (a hand-over) still move the view on once.
    long long& taken_in = e.subsystem<CameraKey>().taken_in;
    if (taken_in == e.time().frame) return false;
    taken_in = e.time().frame;

    Settings& s = live_settings();
    s.views[std::string(kind)] = next_camera_view(camera_view_of(kind));
    // Remembered for the next level and the next run, as the Settings screen saves.
    if (const std::string& path = live_settings_path(); !path.empty()) {
        std::string err;
        if (!save_settings(s, path, err)) log_error(err);
    }
    return true;
}

}  // namespace engine
