// CarCamera: the driving package's follow camera. It sits behind and above the followed
// vehicle, along the vehicle's heading, and looks at it. It moves with the vehicle at once;
// its place behind the vehicle (the swing after a turn, the way over to a new target) is
// eased with `smoothing` (per second; 0 snaps), so it keeps up at any speed. The followed vehicle can be changed at any
// time (set `target` or call set_target); the camera then eases over to the new one.
//
// Colliders on the layers of `line_of_sight_mask` (buildings, walls) keep the camera in
// front of them: when one stands between the point looked at and the camera, the camera is
// pulled in along that line to `clearance` short of it, at once; it eases back out once
// the way is clear. Trigger volumes never block. The default empty mask pulls nothing in.
//
// The camera key (camera_view.h) cycles the "car" kind's view: this chase, a near chase
// (kNearDistance and kNearHeight of it) and the bonnet view, from over the front of the
// vehicle's hull (its BoxCollider) looking along its heading.
//
//   cam.target = vehicle_object;   // Ref<GameObject>; empty target: the camera holds still
#pragma once

#include "engine/core/component.h"
#include "engine/fx/camera_view.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/registry.h"

namespace engine {

class CarCamera : public Component {
public:
    // Scene fields (same names).
    Ref<GameObject> target;
    float distance = 6;      // behind the vehicle
    float height = 2;        // above the vehicle's origin
    float look_height = 1;   // the point looked at, above the vehicle's origin
    float smoothing = 4;     // per second; 0 = no easing
    LayerMask line_of_sight_mask;  // what the camera keeps in front of (none by default)
    float clearance = 0.4f;        // how far short of a blocking collider it stops

    static constexpr float kNearDistance = 0.55f, kNearHeight = 0.65f;

    void set_target(GameObject* go) { target = go; }
    void set_target(Transform* t) { target = t ? &t->game_object() : nullptr; }

    // Puts the camera where it should be at once (no easing), e.g. after a level starts.
    void snap();
    // Whether the last placement was pulled in by a collider in the way.
    bool pulled_in() const { return pulled_in_; }
    // The view of the last placement.
    CameraView view() const { return view_; }
    // Where the bonnet view sits on `vehicle`, in the world.
    static vec3 bonnet_point(const GameObject& vehicle);

    void on_start() override;
    void on_late_frame() override;

private:
    void place(float ease);
    // `wanted` moved towards `pivot` so that no masked collider lies between them.
    vec3 keep_in_sight(const vec3& pivot, const vec3& wanted);
    bool pulled_in_ = false;
    CameraView view_ = CameraView::Chase;
    // Where the followed vehicle was at the last placement: the camera moves on with it.
    Ref<GameObject> last_target_;
    vec3 last_target_at_{0};
};

}  // namespace engine
