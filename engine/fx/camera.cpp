/*
 * Picks the camera to view from and builds its matrices from the current pose and lens fields.
 * Nothing is cached, so a changed field shows in the next call.
 */
#include "engine/fx/camera.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

SKYRUN_COMPONENT(Camera) {
    t.field("field_of_view", &Camera::field_of_view);
    t.field("near_clip", &Camera::near_clip);
    t.field("far_clip", &Camera::far_clip);
    t.field("clear_color", &Camera::clear_color);
    t.field("depth", &Camera::depth);
}

Camera* Camera::main() {
    if (!Engine::exists()) return nullptr;
    for (Camera* c : find_all<Camera>())
        if (c->enabled()) return c;
    return nullptr;
}

glm::mat4 Camera::view_matrix() const {
    // Pose only: a scaled camera object must not stretch the view.
    const Transform& tr = transform();
    const glm::mat4 pose = glm::translate(glm::mat4(1.0f), tr.position()) * glm::mat4_cast(tr.rotation());
    // The pose takes camera space to world space; its inverse goes the other way.
    return glm::inverse(pose);
}

glm::mat4 Camera::projection_matrix(float aspect) const {
    // The projection divides by the aspect, so a zero or negative one is replaced by a square
    // view.
    return glm::perspective(field_of_view * kDeg2Rad, aspect > 0 ? aspect : 1.0f, near_clip, far_clip);
}

}  // namespace engine
