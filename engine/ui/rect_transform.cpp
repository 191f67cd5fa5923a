/*
 * Works out a widget's rectangle from its parent's. layout_rect climbs to the nearest canvas, or
 * past the topmost object, and rect_in is applied on the way back down. Nothing is stored, so each
 * call repeats the walk.
 */
#include "engine/ui/rect_transform.h"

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
}

UiRect RectTransform::rect_in(const UiRect& parent) const {
    const vec2 psize = parent.size();
    const vec2 box_min = parent.min + anchor_min * psize;
    const vec2 box_max = parent.min + anchor_max * psize;
    // In a 1280x720 parent the default fields give a 160x40 rect with its pivot at (640, 360),
    // spanning (560, 340) to (720, 380).
    const vec2 own = (box_max - box_min) + size;
    const vec2 pivot_at = box_min + (box_max - box_min) * pivot + anchored_position;
    UiRect r;
    r.min = pivot_at - own * pivot;
    r.max = r.min + own;
    return r;
}

UiRect layout_rect(const GameObject& go) {
    // A canvas ends the climb, so a nested canvas ignores its own RectTransform and its ancestors.
    if (const Canvas* c = go.get_component<Canvas>()) return UiRect{{0, 0}, c->reference_size};
    const UiRect parent = go.parent() ? layout_rect(*go.parent()) : UiRect{{0, 0}, Canvas{}.reference_size};
    if (const RectTransform* rt = go.get_component<RectTransform>()) return rt->rect_in(parent);
    return parent;
}

}  // namespace engine
