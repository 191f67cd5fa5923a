// The UI laid out on a real window: canvases authored against a reference size (1280x720)
// scale with the window, keeping their anchors on the window's edges.
//
//   canvas_scale(reference, window)   pixels per reference unit: the geometric mean of the
//                                     width and height ratios, so a wider window shows more
//                                     canvas sideways and a taller one more upwards
//   ScreenLayout                      one canvas on one window: canvas units (y up from the
//                                     bottom-left) to window pixels (y down from the top-left)
//   child_rect(go, parent)            go's rect inside its parent's rect
//   window_layout_rect(go, layout)    go's rect through its ancestors, on this window
#pragma once

#include "engine/core/math.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class Canvas;
class GameObject;

float canvas_scale(vec2 reference_size, vec2 window_size);

struct ScreenLayout {
    vec2 window{1280, 720};      // pixels
    float scale = 1;             // pixels per canvas unit
    vec2 canvas_size{1280, 720}; // the window in canvas units

    static ScreenLayout make(vec2 reference_size, vec2 window_size);

    UiRect canvas_rect() const { return UiRect{{0, 0}, canvas_size}; }
    // Canvas point (y up) to window pixel (y down), and back.
    vec2 to_window(vec2 canvas_point) const;
    vec2 to_canvas(vec2 window_point) const;
    // A canvas rect as window pixels: min is the top-left corner, max the bottom-right.
    UiRect to_window(const UiRect& canvas_rect) const;
};

// The rect of `child` inside `parent`: its RectTransform's, or the parent's own without one.
UiRect child_rect(const GameObject& child, const UiRect& parent);

// The rect of `go` in canvas units: the outermost canvas above it covers the whole window;
// nested canvases are laid out like any other child.
UiRect window_layout_rect(const GameObject& go, const ScreenLayout& layout);

// The outermost canvas on `go` or above it (the one whose reference size and order count).
Canvas* root_canvas(const GameObject& go);

}  // namespace engine
