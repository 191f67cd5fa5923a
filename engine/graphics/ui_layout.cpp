/*
 * Maps a UI authored at a reference size onto a real window. ScreenLayout::make fixes the scale
 * and the window's size in canvas units; window_layout_rect climbs to the root canvas and resolves
 * each rect inside its parent's on the way back down.
 */
#include "engine/graphics/ui_layout.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"

namespace engine {

float canvas_scale(vec2 reference_size, vec2 window_size) {
    // Written as !(x > 0) so that NaN is caught along with zero and negative sizes.
    if (!(reference_size.x > 0) || !(reference_size.y > 0) || !(window_size.x > 0) || !(window_size.y > 0))
        return 1;
    // Reference 1280x720 on 2560x720 gives sqrt(2 * 1), about 1.41.
    return std::sqrt((window_size.x / reference_size.x) * (window_size.y / reference_size.y));
}

ScreenLayout ScreenLayout::make(vec2 reference_size, vec2 window_size) {
    ScreenLayout l;
    l.window = window_size;
    l.scale = canvas_scale(reference_size, window_size);
    l.canvas_size = window_size / l.scale;
    return l;
}

vec2 ScreenLayout::to_window(vec2 p) const { return {p.x * scale, (canvas_size.y - p.y) * scale}; }

vec2 ScreenLayout::to_canvas(vec2 p) const { return {p.x / scale, canvas_size.y - p.y / scale}; }

UiRect ScreenLayout::to_window(const UiRect& r) const {
    const vec2 a = to_window(r.min), b = to_window(r.max);
    // Flipping y swaps top and bottom, so the corners take their y from each other to keep min
    // above max.
    return UiRect{{a.x, b.y}, {b.x, a.y}};
}

UiRect child_rect(const GameObject& child, const UiRect& parent) {
    if (const RectTransform* rt = child.get_component<RectTransform>()) return rt->rect_in(parent);
    return parent;
}

Canvas* root_canvas(const GameObject& go) {
    Canvas* found = nullptr;
    // Later finds overwrite earlier ones, leaving the outermost.
    for (const GameObject* g = &go; g; g = g->parent())
        if (Canvas* c = g->get_component<Canvas>()) found = c;
    return found;
}

UiRect window_layout_rect(const GameObject& go, const ScreenLayout& layout) {
    const GameObject* parent = go.parent();
    const bool is_root = go.get_component<Canvas>() && (!parent || !root_canvas(*parent));
    if (is_root) return layout.canvas_rect();
    const UiRect outer = parent ? window_layout_rect(*parent, layout) : layout.canvas_rect();
    return child_rect(go, outer);
}

}  // namespace engine
