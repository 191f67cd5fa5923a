#include "engine/vehicle/car_camera.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/registry.h"

namespace engine {

void CarCamera::snap() { place(1); }

void CarCamera::on_start() { snap(); }

void CarCamera::on_late_frame() {
    const float dt = float(time().delta);
    place(smoothing <= 0 ? 1.0f : 1.0f - std::exp(-smoothing * dt));
}

void CarCamera::place(float ease) {
    GameObject* t = target.get();
    if (!t) return;
    const Transform& tt = t->transform();
    Transform& me = transform();
    // Follow the heading on the ground plane, so the camera does not swing with pitch.
    vec3 f = tt.forward();
    f.y = 0;
    if (glm::length(f) < 1e-4f) {
        f = me.forward();
        f.y = 0;
    }
    f = glm::length(f) < 1e-4f ? kForward : glm::normalize(f);
    const vec3 desired = tt.position() - f * distance + vec3(0, height, 0);
    const vec3 pos = lerp(me.position(), desired, ease);
    me.set_position(pos);
    const vec3 look = tt.position() + vec3(0, look_height, 0) - pos;
    if (glm::length(look) > 1e-4f) me.set_rotation(look_rotation(glm::normalize(look), kUp));
}

SKYRUN_COMPONENT(CarCamera) {
    t.field("target", &CarCamera::target);
    t.field("distance", &CarCamera::distance);
    t.field("height", &CarCamera::height);
    t.field("look_height", &CarCamera::look_height);
    t.field("smoothing", &CarCamera::smoothing);
}

}  // namespace engine
