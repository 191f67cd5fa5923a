// The views the camera key cycles through, and which one each vehicle kind is shown in.
//
//   CameraView::Chase      behind and above, as the level sets it
//   CameraView::Near       a close chase, lower and nearer
//   CameraView::Cockpit    from the seat (a car's or truck's: the bonnet), looking ahead
//
//   camera_view_name(v) / camera_view_from_name("near")   as settings.json spells them
//   camera_view_of(kind)       the view `kind` ("aeroplane", "helicopter", "car", "diver")
//                              is shown in now: the live settings' (Chase when unknown)
//   take_camera_key(kind)      when the camera key ("Camera" button: V, the pad's R3) went down
//                              this frame, moves `kind` on to its next view, once a frame
//                              however many cameras ask; the settings file is written at
//                              once where there is one (nothing in headless runs or replays).
//                              True when the view changed.
#pragma once

#include <optional>
#include <string_view>

namespace engine {

enum class CameraView { Chase, Near, Cockpit };

const char* camera_view_name(CameraView v);
std::optional<CameraView> camera_view_from_name(std::string_view name);
CameraView next_camera_view(CameraView v);

// The virtual button of the camera key.
inline constexpr const char* kCameraButton = "Camera";

CameraView camera_view_of(std::string_view kind);
bool take_camera_key(std::string_view kind);

}  // namespace engine
