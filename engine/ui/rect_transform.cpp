/*
 * Turns anchors, pivot, offset and size into rectangles in canvas units, y up. rect_in does the
 * plain layout, and fitted_in starts from it, then scales and shifts a panel that overflows its
 * parent. layout_rect recurses up to the nearest Canvas and applies rect_in on the way back down,
 * at shrink 1 and without fit_within_parent.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/ui/canvas.h"

namespace engine {

SKYRUN_COMPONENT(RectTransform) {
    t.field("anchored_position", &RectTransform::anchored_position);
    t.field("size", &RectTransform::size);
    t.field("anchor_min", &RectTransform::anchor_min);
    t.field("anchor_max", &RectTransform::anchor_max);
    t.field("pivot", &RectTransform::pivot);
    t.field("fit_within_parent", &RectTransform::fit_within_parent);
}

UiRect RectTransform::rect_in(const UiRect& parent, float shrink) const {
    const vec2 psize = parent.size();
    const vec2 box_min = parent.min + anchor_min * psize;
    const vec2 box_max = parent.min + anchor_max * psize;
    const vec2 own = (box_max - box_min) + size * shrink;
    // With the defaults in a 1280x720 parent the pivot lands at (640, 360), so a 160x40 rect spans
    // (560, 340) to (720, 380).
    const vec2 pivot_at = box_min + (box_max - box_min) * pivot + anchored_position * shrink;
    UiRect r;
    r.min = pivot_at - own * pivot;
    r.max = r.min + own;
    return r;
}

UiRect RectTransform::fitted_in(const UiRect& parent, float& shrink) const {
    UiRect r = rect_in(parent, shrink);
    if (!fit_within_parent) return r;
    const vec2 own = r.size(), room = parent.size();
    // An empty or inverted rect or parent has no usable ratio; the negated tests also catch NaN.
    if (!(own.x > 0) || !(own.y > 0) || !(room.x > 0) || !(room.y > 0)) return r;
    // One factor for both axes keeps the proportions, and the 1 prevents enlarging: 1600x720 in
    // 1280x720 gives 0.8, so 1280x576.
    const float k = std::min({1.0f, room.x / own.x, room.y / own.y});
    if (k < 1) {
        // Smaller about its pivot, so a centred card stays centred.
        const vec2 at = r.min + own * pivot;
        r.min = at - own * k * pivot;
        r.max = r.min + own * k;
        shrink *= k;
    }
    // Then moved in, where its offset had it hang out.
    const vec2 in = glm::max(parent.min - r.min, vec2(0)) - glm::max(r.max - parent.max, vec2(0));
    r.min += in;
    r.max += in;
    return r;
}

UiRect layout_rect(const GameObject& go) {
    if (const Canvas* c = go.get_component<Canvas>()) return UiRect{{0, 0}, c->reference_size};
    const UiRect parent = go.parent() ? layout_rect(*go.parent()) : UiRect{{0, 0}, Canvas{}.reference_size};
    if (const RectTransform* rt = go.get_component<RectTransform>()) return rt->rect_in(parent);
    return parent;
}

}  // namespace engine
