/*
 * Projects world points onto a flat map around a centre object, and runs the removal of markers. A
 * point loses its height, is turned by the centre's heading if asked, and is then scaled to
 * pixels; the bounds test builds on that result. A marker told to go fades over several frames and
 * destroys itself when its opacity runs out.
 */
#include "engine/fx/mini_map.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace engine {

SKYRUN_COMPONENT(MiniMap) {
    t.field("target", &MiniMap::target);
    t.field("zoom", &MiniMap::zoom);
    t.field("size", &MiniMap::size);
    t.field("rotate_with_target", &MiniMap::rotate_with_target);
}

SKYRUN_COMPONENT(MiniMapMarker) {
    t.field("icon", &MiniMapMarker::icon);
    t.field("color", &MiniMapMarker::color);
    t.field("size", &MiniMapMarker::size);
    t.field("fade_seconds", &MiniMapMarker::fade_seconds);
}

vec2 MiniMap::map_point(const vec3& world) const {
    const Transform& centre = target ? target->transform() : transform();
    const vec3 d = world - centre.position();
    vec2 p{d.x, d.z};
    if (rotate_with_target) {
        // Turn the world by minus the heading so the target's forward reads as up.
        const vec3 f = centre.forward();
        // A target facing straight up or down has no heading, so the map stays unturned.
        if (f.x * f.x + f.z * f.z > 1e-12f) {
            const float yaw = std::atan2(f.x, f.z);
            const float c = std::cos(yaw), s = std::sin(yaw);
            // A target facing +x has a yaw of 90 degrees, so a point 10 units ahead, (10, 0),
            // becomes (0, 10): straight up.
            p = {c * p.x - s * p.y, s * p.x + c * p.y};
        }
    }
    return p * zoom;
}

bool MiniMap::on_map(const vec3& world) const {
    const vec2 p = map_point(world);
    const float half = size * 0.5f;
    return std::abs(p.x) <= half && std::abs(p.y) <= half;
}

std::vector<MiniMapMarker*> MiniMap::markers() const { return find_all<MiniMapMarker>(); }

void MiniMapMarker::remove() {
    if (is_destroyed()) return;
    if (fade_seconds <= 0) return remove_now();
    // A repeated call does not restart the fade, since opacity is left as it is.
    removing_ = true;
}

void MiniMapMarker::remove_now() {
    if (is_destroyed()) return;
    removing_ = true;
    opacity_ = 0;
    destroy(*this);
}

void MiniMapMarker::on_frame() {
    if (!removing_) return;
    opacity_ -= static_cast<float>(engine::time().delta) / fade_seconds;
    if (opacity_ <= 0) remove_now();
}

}  // namespace engine
