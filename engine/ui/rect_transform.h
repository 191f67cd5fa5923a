// RectTransform: where a widget sits on its canvas, as data a renderer lays out.
//
// Coordinates are the canvas's reference units (Canvas::reference_size, 1280x720 by
// default), x to the right and y up from the bottom-left corner; a renderer scales them to
// its window and flips y if it draws top-down.
//
//   anchor_min, anchor_max   corners of the anchor box, as fractions of the parent rect
//   pivot                    the point of the rect (fractions of its size) that is placed
//   anchored_position        offset of the pivot from its point in the anchor box
//   size                     the rect's size when the anchors meet; with spread anchors,
//                            what it adds to the anchor box (negative values shrink it)
//   fit_within_parent        a panel that would run out of its parent (the canvas: a
//                            small or oddly shaped window) is drawn smaller, children and
//                            text with it, until it fits, and kept inside it
//   rect_in(parent, shrink)  this rect laid out inside a parent rect, its own size and
//                            offset taken `shrink` times (what its ancestors' fits give)
//   fitted_in(parent, &shrink)  rect_in, then fit_within_parent; `shrink` in, and out
//                            times this panel's own fit
//   layout_rect(go)          an object's rect on its canvas, through its ancestors
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class GameObject;

struct UiRect {
    vec2 min{0, 0};
    vec2 max{0, 0};
    vec2 size() const { return max - min; }
    vec2 center() const { return (min + max) * 0.5f; }
    bool contains(vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

class RectTransform : public Component {
public:
    vec2 anchored_position{0, 0};
    vec2 size{160, 40};
    vec2 anchor_min{0.5f, 0.5f}, anchor_max{0.5f, 0.5f}, pivot{0.5f, 0.5f};
    bool fit_within_parent = false;

    UiRect rect_in(const UiRect& parent, float shrink = 1) const;
    UiRect fitted_in(const UiRect& parent, float& shrink) const;
};

// The rect of `go` in its canvas's reference units. An object with a Canvas covers the
// whole reference size; one without a RectTransform takes its parent's rect; with no
// canvas above it the default reference size (1280x720) stands in. Cost: one walk up.
UiRect layout_rect(const GameObject& go);

}  // namespace engine
