// The mini-map: a small top-down map centred on a target, with markers on it.
//
//   MiniMap::target               the object the map centres on (set it at any time)
//   MiniMap::map_point(world)     where a world point sits on the map, in map pixels
//                                 from its centre (x right, y up)
//   MiniMap::markers()            the live markers, in scene order
//   MiniMap::route                the next goals to reach, in order (set by the game each
//                                 frame; drawn as a line from the target through them)
//   MiniMapMarker::remove()       fades the marker out over fade_seconds, then removes it
//   MiniMapMarker::remove_now()   removes it at once, no fade
//
// `zoom` is map pixels per world unit; `size` is the map's side in pixels. With
// rotate_with_target the map turns so the target's heading points up.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/registry.h"

namespace engine {

class MiniMapMarker;

class MiniMap : public Component {
public:
    Ref<GameObject> target;
    float zoom = 1;
    float size = 200;
    bool rotate_with_target = true;
    std::vector<vec3> route;  // world points, the next first

    // Relative to the target (or the map's own object when it has none).
    vec2 map_point(const vec3& world) const;
    // Whether the point falls inside the square of the map.
    bool on_map(const vec3& world) const;
    std::vector<MiniMapMarker*> markers() const;
};

class MiniMapMarker : public Component {
public:
    Sprite icon;
    vec4 color{1, 1, 1, 1};
    float size = 16;          // icon side in map pixels
    float fade_seconds = 0.5f;

    void remove();
    void remove_now();

    bool removing() const { return removing_; }
    // 1 while shown, falling to 0 during a fade.
    float opacity() const { return opacity_; }

    void on_frame() override;

private:
    bool removing_ = false;
    float opacity_ = 1;
};

}  // namespace engine
