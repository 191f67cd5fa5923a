#include "engine/fx/goal_pointer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"
#include "engine/fx/camera.h"

namespace engine {

SKYRUN_COMPONENT(GoalPointer) {
    t.field("target", &GoalPointer::target);
    t.field("from", &GoalPointer::from);
    t.field("radius", &GoalPointer::radius);
    t.field("color", &GoalPointer::color);
    t.field("size", &GoalPointer::size);
    t.field("margin", &GoalPointer::margin);
}

ScreenPointer screen_pointer(const Camera& camera, vec2 window, const vec3& world, float margin) {
    ScreenPointer out;
    if (!(window.x > 0 && window.y > 0)) return out;
    // The renderer's own projection: game axes to OpenGL's by flipping z after the view.
    const glm::mat4 flip = glm::scale(glm::mat4(1.0f), vec3(1, 1, -1));
    const glm::vec4 clip = camera.projection_matrix(window.x / window.y) * flip * camera.view_matrix() * glm::vec4(world, 1);
    const vec2 half = window * 0.5f;
    if (clip.w > 1e-4f) {
        const vec2 ndc{clip.x / clip.w, clip.y / clip.w};
        if (std::abs(ndc.x) <= 1 && std::abs(ndc.y) <= 1) {
            out.in_view = true;
            out.at = {half.x * (1 + ndc.x), half.y * (1 - ndc.y)};
            const vec2 d{ndc.x * half.x, -ndc.y * half.y};
            if (glm::length(d) > 1e-4f) out.direction = glm::normalize(d);
            return out;
        }
    }
    // Undivided, the clip coordinates keep the side the point lies on even behind the camera
    // (dividing by a negative w would mirror it).
    vec2 d{clip.x * half.x, -clip.y * half.y};
    if (glm::length(d) < 1e-4f * std::max(1.0f, std::abs(clip.w))) d = {0, 1};
    out.direction = glm::normalize(d);
    const vec2 room{std::max(1.0f, half.x - margin), std::max(1.0f, half.y - margin)};
    const float t = std::min(std::abs(out.direction.x) > 1e-6f ? room.x / std::abs(out.direction.x) : 1e30f,
                             std::abs(out.direction.y) > 1e-6f ? room.y / std::abs(out.direction.y) : 1e30f);
    out.at = half + out.direction * t;
    return out;
}

float screen_radius(const Camera& camera, vec2 window, const vec3& world, float radius) {
    if (!(window.y > 0)) return 0;
    // Depth along the view: a sphere's size on screen goes by it, not by the slant distance.
    const Transform& tr = camera.transform();
    const float depth = glm::dot(world - tr.position(), tr.forward());
    if (depth <= camera.near_clip) return 0;
    return radius / (depth * std::tan(camera.field_of_view * kDeg2Rad * 0.5f)) * window.y * 0.5f;
}

}  // namespace engine
