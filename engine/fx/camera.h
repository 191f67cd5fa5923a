// Camera: a point of view with a perspective lens.
//
//   field_of_view        vertical, in degrees (60 by default)
//   near_clip, far_clip  depth range
//   clear_color          what shows where nothing is drawn
//   depth                among several drawing cameras, the higher draws later (on top)
//   Camera::main()       the first enabled camera on an active object, in scene order
//
// Turning a camera off is its component's enabled flag (or its object's active flag).
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace engine {

class Camera : public Component {
public:
    float field_of_view = 60;
    float near_clip = 0.3f;
    float far_clip = 1000;
    vec4 clear_color{0.19f, 0.30f, 0.47f, 1.0f};
    int depth = 0;

    // Null when no camera is enabled on an active object. Costs a walk of the scene.
    static Camera* main();

    // World to eye, looking along the object's forward with its up (the renderer flips
    // into its own frame).
    glm::mat4 view_matrix() const;
    glm::mat4 projection_matrix(float aspect) const;
};

}  // namespace engine
