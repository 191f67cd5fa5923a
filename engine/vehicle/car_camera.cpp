#include "engine/vehicle/car_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

namespace engine {

void CarCamera::snap() { place(1); }

void CarCamera::on_start() { snap(); }

void CarCamera::on_late_frame() {
    // The camera key is a following camera's: one holding still leaves it to another.
    if (target) take_camera_key("car");
    const float dt = float(time().delta);
    place(smoothing <= 0 ? 1.0f : 1.0f - std::exp(-smoothing * dt));
}

vec3 CarCamera::bonnet_point(const GameObject& vehicle) {
    // From the hull the vehicle carries: a tall one is a truck's, and the eye sits over its
    // cab, in front of its load; else just in front of a car's cabin, over its bonnet.
    if (const BoxCollider* hull = vehicle.get_component<BoxCollider>()) {
        const vec3 c = hull->center, sz = hull->size;
        const bool tall = sz.y > 2;
        const vec3 eye = tall ? vec3(0, sz.y * 0.37f, sz.z * 0.33f) : vec3(0, sz.y * 0.5f - 0.05f, sz.z * 0.22f);
        return vehicle.transform().transform_point(c + eye);
    }
    return vehicle.transform().transform_point(vec3(0, 1.25f, 0.9f));
}

vec3 CarCamera::keep_in_sight(const vec3& pivot, const vec3& wanted) {
    pulled_in_ = false;
    if (line_of_sight_mask.bits == 0) return wanted;
    const vec3 to = wanted - pivot;
    const float len = glm::length(to);
    if (len < 1e-4f) return wanted;
    const vec3 dir = to / len;
    // Look a clearance beyond the camera too, so a wall just behind it does not fill the
    // picture from up close.
    const auto hit = raycast(pivot, dir, len + clearance, line_of_sight_mask, QueryTriggers::Ignore);
    if (!hit) return wanted;
    const float d = std::max(0.0f, hit->distance - clearance);
    if (d >= len) return wanted;
    pulled_in_ = true;
    return pivot + dir * d;
}

void CarCamera::place(float ease) {
    GameObject* t = target.get();
    if (!t) return;
    const Transform& tt = t->transform();
    Transform& me = transform();
    view_ = camera_view_of("car");
    if (view_ == CameraView::Cockpit) {
        // Sits on the vehicle and looks where it goes; nothing to ease, nothing in the way.
        pulled_in_ = false;
        last_target_ = t;
        last_target_at_ = tt.position();
        me.set_position(bonnet_point(*t));
        me.set_rotation(tt.rotation());
        return;
    }
    const bool near = view_ == CameraView::Near;
    const float distance = this->distance * (near ? kNearDistance : 1.0f);
    const float height = this->height * (near ? kNearHeight : 1.0f);
    // Follow the heading on the ground plane, so the camera does not swing with pitch.
    vec3 f = tt.forward();
    f.y = 0;
    if (glm::length(f) < 1e-4f) {
        f = me.forward();
        f.y = 0;
    }
    f = glm::length(f) < 1e-4f ? kForward : glm::normalize(f);
    const vec3 desired = -f * distance + vec3(0, height, 0);
    const vec3 pivot = tt.position() + vec3(0, look_height, 0);
    // The place behind the vehicle is eased, not the place in the world: the camera moves
    // with the vehicle at once and only swings round after its heading, so it keeps its
    // distance at any speed. Then it is kept in front of whatever stands in the way: a
    // pull-in is never eased (the camera would sit inside the wall meanwhile), the way back
    // out is.
    const vec3 from = t == last_target_.get() ? last_target_at_ : tt.position();
    const vec3 offset = lerp(me.position() - from, desired, ease);
    last_target_ = t;
    last_target_at_ = tt.position();
    const vec3 pos = keep_in_sight(pivot, tt.position() + offset);
    me.set_position(pos);
    const vec3 look = pivot - pos;
    if (glm::length(look) > 1e-4f) me.set_rotation(look_rotation(glm::normalize(look), kUp));
}

SKYRUN_COMPONENT(CarCamera) {
    t.field("target", &CarCamera::target);
    t.field("distance", &CarCamera::distance);
    t.field("height", &CarCamera::height);
    t.field("look_height", &CarCamera::look_height);
    t.field("smoothing", &CarCamera::smoothing);
    t.field("line_of_sight_mask", &CarCamera::line_of_sight_mask);
    t.field("clearance", &CarCamera::clearance);
}

}  // namespace engine
