// CarCamera: the driving package's follow camera. It sits behind and above the followed
// vehicle, along the vehicle's heading, and looks at it; both position and heading are
// eased with `smoothing` (per second; 0 snaps). The followed vehicle can be changed at any
// time (set `target` or call set_target); the camera then eases over to the new one.
//
//   cam.target = vehicle_object;   // Ref<GameObject>; empty target: the camera holds still
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {

class CarCamera : public Component {
public:
    // Scene fields (same names).
    Ref<GameObject> target;
    float distance = 6;      // behind the vehicle
    float height = 2;        // above the vehicle's origin
    float look_height = 1;   // the point looked at, above the vehicle's origin
    float smoothing = 4;     // per second; 0 = no easing

    void set_target(GameObject* go) { target = go; }
    void set_target(Transform* t) { target = t ? &t->game_object() : nullptr; }

    // Puts the camera where it should be at once (no easing), e.g. after a level starts.
    void snap();

    void on_start() override;
    void on_late_frame() override;

private:
    void place(float ease);
};

}  // namespace engine
