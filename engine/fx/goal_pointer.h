// GoalPointer: where the player should go next, drawn by the window over the 3D view as an
// item of its object's canvas (what the canvases draw later covers it): brackets round the target while it is in view, an arrow at the
// window's edge pointing the way while it is not (behind the camera too), each with the
// distance to it. Something of the game sets `target` (and `from`) as the goal changes.
//
//   GoalPointer::target          what to point at; nothing is drawn while it is empty or inactive
//   GoalPointer::from            distances are measured from it (the camera when empty)
//   GoalPointer::radius          the target's own size in metres: in view the brackets frame
//                                that much of it (never smaller than `size`); 0 for `size` only
//   screen_pointer(cam, window, world, margin)
//                                where a world point shows in a window seen by a camera, or
//                                the place at the window's edge that points to it
//
// `size` and `margin` are in units of a 1280x720 window (scaled with the window as the UI is).
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/registry.h"

namespace engine {

class Camera;

struct ScreenPointer {
    bool in_view = false;  // in front of the camera and inside the window
    vec2 at{0};            // window units from its top left, y down
    vec2 direction{0, 1};  // unit, y down: from the window's centre towards the point
};

// Cost: a few matrix products. With the point in view, `at` is where it is drawn; otherwise
// `at` lies on the window's rectangle inset by `margin`, on the line from the centre in the
// point's direction (a point straight behind the camera points down).
ScreenPointer screen_pointer(const Camera& camera, vec2 window, const vec3& world, float margin);

// How many window units `radius` metres across the view at `world` take up; 0 behind the camera.
float screen_radius(const Camera& camera, vec2 window, const vec3& world, float radius);

class GoalPointer : public Component {
public:
    Ref<GameObject> target;
    Ref<GameObject> from;
    vec4 color{0.35f, 0.95f, 1.0f, 1.0f};
    float radius = 0;
    float size = 44;
    float margin = 70;
};

}  // namespace engine
