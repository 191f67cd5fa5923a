// The UI laid out on a real window: canvases authored against a reference size (1280x720)
// scale with the window, keeping their anchors on the edges of the area they may use.
//
//   canvas_scale(reference, window)   pixels per reference unit: the smaller of the width
//                                     and height ratios, so the whole reference size is on
//                                     every window; a wider window shows more canvas
//                                     sideways and a taller one more upwards
//   UiInsets, set_ui_safe_insets()    the top of the window kept clear of the UI (the house
//                                     advert banner while it is up, 0 otherwise), read at
//                                     every layout
//   ScreenLayout                      one canvas on one window: canvas units (y up from the
//                                     bottom-left of the safe area) to window pixels (y down
//                                     from the window's top-left)
//   canvas_layout(reference, window)  the layout every UI pass uses (painter, pointers, keyboard
//                                     focus, the headless report): with the insets of now
//   child_rect(go, parent)            go's rect inside its parent's rect (a panel that would
//                                     run out of it drawn smaller: fit_within_parent)
//   placed_rect(go, laid, layout)     where go is drawn and hit: its laid-out rect, or the
//                                     whole window for a backdrop picture filling the canvas
//   window_layout_rect(go, layout)    go's placed rect through its ancestors, on this window
//   WindowSizeSource                  where the window runtime reads the window's size
//
// Safe area: a canvas is laid out on the window minus the top inset as if that were the
// window (the same scale rule, on the smaller area), so every top anchor ends below the inset
// and a bottom anchor keeps its place in canvas units above the window's bottom edge; the UI
// comes out a little smaller (8% at 16:9) rather than running off the bottom. Only a plain picture filling the whole canvas (a backdrop, a
// dimmer: no text, no control) still reaches under the inset, so it runs on under the banner's
// translucent strip; what sits on it lays out inside the safe area.
#pragma once

#include <functional>

#include "engine/core/math.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class Canvas;
class GameObject;

float canvas_scale(vec2 reference_size, vec2 window_size);

// Pixels kept clear at the top of the window, measured on the 1280x720 reference and scaled
// with the window as the banner strip is (56 is the banner: 56 px at 1280x720, 42 at 960x540).
struct UiInsets {
    float top = 0;
};

// What every layout keeps clear from now on, asked at each layout; returns the source it
// replaces. The adverts (ads/AdSdks.cpp) put in their banner's strip, in every binary, so a
// window and a headless run lay out (and move the keyboard's focus) the same; null, the
// default where nothing is drawn over the UI, keeps nothing clear.
std::function<UiInsets()> set_ui_safe_insets(std::function<UiInsets()> source);
UiInsets ui_safe_insets();

struct ScreenLayout {
    vec2 window{1280, 720};      // pixels
    float scale = 1;             // pixels per canvas unit
    vec2 canvas_size{1280, 720}; // the safe area in canvas units
    float top = 0;               // pixels above the safe area, kept clear

    static ScreenLayout make(vec2 reference_size, vec2 window_size, UiInsets insets = {});

    UiRect canvas_rect() const { return UiRect{{0, 0}, canvas_size}; }
    // The whole window in canvas units: the canvas and the inset above it.
    UiRect window_rect() const { return UiRect{{0, 0}, {canvas_size.x, canvas_size.y + top / scale}}; }
    // Canvas point (y up) to window pixel (y down), and back.
    vec2 to_window(vec2 canvas_point) const;
    vec2 to_canvas(vec2 window_point) const;
    // A canvas rect as window pixels: min is the top-left corner, max the bottom-right.
    UiRect to_window(const UiRect& canvas_rect) const;
};

// The layout of a canvas of this reference size on this window, keeping clear what
// ui_safe_insets() says now.
ScreenLayout canvas_layout(vec2 reference_size, vec2 window_size);

// The rect of `child` inside `parent`: its RectTransform's, or the parent's own without one.
// `shrink` is what the panels above it were fitted by (RectTransform::fit_within_parent); it
// comes back times the child's own fit.
UiRect child_rect(const GameObject& child, const UiRect& parent);
UiRect child_rect(const GameObject& child, const UiRect& parent, float& shrink);

// Where `go`, laid out at `laid`, is drawn and hit: `laid`, except that a plain picture (an
// Image or RawImage with no Text and no control on it) filling the whole canvas fills the
// whole window, inset included. Its children still lay out inside `laid`.
UiRect placed_rect(const GameObject& go, const UiRect& laid, const ScreenLayout& layout);

// The placed rect of `go` in canvas units: the outermost canvas above it covers the safe area;
// nested canvases are laid out like any other child. `shrink`, when given, gets how much
// smaller than authored it is drawn (a fitted panel's, times its ancestors').
UiRect window_layout_rect(const GameObject& go, const ScreenLayout& layout, float* shrink = nullptr);

// The outermost canvas on `go` or above it (the one whose reference size and order count).
Canvas* root_canvas(const GameObject& go);

// Where the window's size comes from. The window runtime reads both sizes through one of
// these every frame and again on every resize, so nothing is laid out on a size from before
// a switch (fullscreen, a window manager that says late); tests put in their own.
class WindowSizeSource {
public:
    virtual ~WindowSizeSource() = default;
    virtual vec2 window_size() const = 0;          // logical pixels, as the mouse's are
    virtual glm::ivec2 drawable_size() const = 0;  // pixels drawn (more on a high-DPI screen)
};

// Sizes set by hand.
class FixedWindowSize : public WindowSizeSource {
public:
    explicit FixedWindowSize(vec2 window) { set(window); }
    void set(vec2 window) { set(window, glm::ivec2(window)); }
    void set(vec2 window, glm::ivec2 drawable) {
        window_ = window;
        drawable_ = drawable;
    }
    vec2 window_size() const override { return window_; }
    glm::ivec2 drawable_size() const override { return drawable_; }

private:
    vec2 window_{1280, 720};
    glm::ivec2 drawable_{1280, 720};
};

}  // namespace engine
