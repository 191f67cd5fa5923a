/*
 * Places the camera each late frame and widens its field of view with the target's speed.
 * CameraSwitch picks either a fixed viewpoint from the list or the follow mode, and follow mode
 * then sits in the cockpit or trails behind, near or far, as the view stored for that kind of
 * vehicle says.
 */
#include "vehicles/FollowCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/fx/camera.h"
#include "engine/fx/camera_view.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

using engine::vec3;

SKYRUN_COMPONENT(FollowCamera) {
    t.field("Target", &FollowCamera::Target);
    t.field("smooth", &FollowCamera::smooth);
    t.field("distance", &FollowCamera::distance);
    t.field("height", &FollowCamera::height);
    t.field("Angle", &FollowCamera::Angle);
    t.field("cameraSwitchView", &FollowCamera::cameraSwitchView);
    t.field("lineOfSightMask", &FollowCamera::lineOfSightMask);
    t.op("CameraSwitch", &FollowCamera::CameraSwitch);
}

void FollowCamera::on_start() {
    // The late frame uses these copies, so assigning Target after the start does not change what
    // is followed.
    target = Target;
    rb = Target ? Target->get_component<engine::Rigidbody>() : nullptr;
}

// Switch 0 is the follow mode and n shows cameraSwitchView[n - 1]. Two entries cycle 0, 1, 2, 0;
// an empty list stays at 0.
void FollowCamera::CameraSwitch() {
    ++Switch;
    if (Switch > static_cast<int>(cameraSwitchView.size())) Switch = 0;
}

float FollowCamera::AdjustLineOfSight(const vec3& from, const vec3& direction) const {
    if (auto hit = engine::raycast(from, direction, distance, lineOfSightMask)) return hit->distance;
    return distance;
}

void FollowCamera::on_late_frame() {
    const float dt = static_cast<float>(engine::time().delta);
    Speed = rb ? engine::round_half_even(glm::length(rb->velocity())) : 0.0;
    // A speed of 150 gives 75 degrees, and the 90 limit is reached at 300. Without a rigid body it
    // stays at 60.
    if (engine::Camera* cam = get_component<engine::Camera>())
        cam->field_of_view = std::clamp(static_cast<float>(Speed / 10.0 + 60.0), 60.0f, 90.0f);

    engine::Transform& tr = transform();
    if (Switch != 0) {
        engine::GameObject* view = cameraSwitchView[Switch - 1].get();
        if (!view) return;
        tr.set_position(view->transform().position());
        // The position snaps while the rotation eases: a 0.02 s frame covers about a tenth of the
        // remaining turn.
        tr.set_rotation(engine::nlerp(tr.rotation(), view->transform().rotation(), 5.0f * dt));
        return;
    }

    engine::GameObject* followed = target.get();
    if (!followed) return;
    const VehicleKind kind = KindOf(*followed);
    const char* kind_name = ControlKindName(kind);
    // A fixed viewpoint has returned by now, so the camera key is handled only in follow mode.
    engine::take_camera_key(kind_name);
    view = engine::camera_view_of(kind_name);
    const engine::Transform& ft = followed->transform();
    if (view == engine::CameraView::Cockpit) {
        // In the seat, turning, pitching and rolling with the vehicle.
        tr.set_position(ft.transform_point(SeatOf(kind)));
        tr.set_rotation(ft.rotation());
        return;
    }
    const bool near = view == engine::CameraView::Near;
    // Only the heading is followed, with yVelocity carrying the damping between frames. Pitch
    // stays at Angle and roll at 0, so a banking vehicle does not tilt the picture.
    const float yaw = engine::smooth_damp_angle(tr.euler_angles().y, ft.euler_angles().y, yVelocity, smooth, dt);
    tr.set_euler_angles(vec3(Angle, yaw, 0));
    const vec3 back = tr.rotation() * vec3(0, 0, -1);
    const vec3 pivot = ft.position() + vec3(0, height * (near ? kNearHeight : 1.0f), 0);
    // The ray tests the full distance, so the minimum keeps the near view at its own reach when
    // nothing closer blocks it. An obstacle 4 units behind the pivot limits either view to 4.
    const float d = std::min(AdjustLineOfSight(pivot, back), distance * (near ? kNearDistance : 1.0f));
    tr.set_position(pivot + back * d);
}

// Cars and trucks share one name and so one stored view, though SeatOf gives them different seats.
const char* FollowCamera::ControlKindName(VehicleKind kind) {
    switch (kind) {
        case VehicleKind::Aeroplane: return "aeroplane";
        case VehicleKind::Helicopter: return "helicopter";
        case VehicleKind::Car:
        case VehicleKind::Truck: return "car";
        case VehicleKind::Diver: return "diver";
        case VehicleKind::Other: break;
    }
    return "";
}

vec3 FollowCamera::SeatOf(VehicleKind kind) {
    // Where a pilot's, driver's or diver's eyes would be on each model, its front in view below.
    switch (kind) {
        case VehicleKind::Aeroplane: return {0, 1.45f, 1.6f};
        case VehicleKind::Helicopter: return {0, 0.95f, 2.0f};
        case VehicleKind::Diver: return {0, 0.32f, 0.75f};
        case VehicleKind::Car: return {0, 1.25f, 0.92f};
        case VehicleKind::Truck: return {0, 3.1f, 2.57f};
        case VehicleKind::Other: break;
    }
    return {0, 1, 0};
}
