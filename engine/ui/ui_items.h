// The UI of the loaded scenes as one flat list in draw order, laid out on a window: what the
// renderer paints, bottom first, and what pointers are tested against, top first.
//
//   collect_ui_items(window_size)   every active object under every enabled root canvas
//                                   (ascending sorting order, then scene order; parents
//                                   before children), with its rect, opacity and input flags,
//                                   laid out clear of ui_safe_insets() (or of the insets given);
//                                   on-screen controls only while touch_controls_shown()
//   find_pointer_target(items, p)   the widget a pointer at window pixel p reaches: the
//                                   topmost object under it that catches pointers (an image,
//                                   a raw image or a widget), then the nearest widget on it or
//                                   above it; blocked (null) when that widget does not take
//                                   input or there is none
#pragma once

#include <vector>

#include "engine/core/math.h"
#include "engine/ui/ui_layout.h"

namespace engine {

class Canvas;
class Component;
class GameObject;

// Drawn this faint or fainter, UI is out of sight: the painter leaves it out, and neither
// pointers nor the keyboard's focus find it.
inline constexpr float kFadedOut = 0.002f;

struct UiItem {
    GameObject* object = nullptr;
    Canvas* canvas = nullptr;        // the root canvas it is drawn on
    ScreenLayout layout;             // that canvas on this window, clear of the insets
    UiRect rect;                     // canvas units: where it is drawn and hit (placed_rect)
    float shrink = 1;                // a fitted panel's: its text and borders are drawn this much smaller
    float alpha = 1;                 // product of the canvas groups' opacities
    bool blocks_raycasts = true;     // no group above lets pointers through
    bool catches_pointer = false;    // an image, raw image or widget: pointers stop here
    int depth = 0;                   // below its root canvas
};

std::vector<UiItem> collect_ui_items(vec2 window_size);
std::vector<UiItem> collect_ui_items(vec2 window_size, UiInsets insets);

// What a pointer reaches: the widget component (Button, Slider, Scrollbar, OnScreenStick or
// OnScreenButton) and the item it sits on. `blocked` is true when something caught the
// pointer but no widget there takes it.
struct PointerTarget {
    Component* widget = nullptr;
    const UiItem* item = nullptr;
    bool blocked = false;
    bool hit() const { return widget || blocked; }
};

PointerTarget find_pointer_target(const std::vector<UiItem>& items, vec2 window_point);

// Whether a widget component takes pointer input now (interactable, enabled, active, and no
// canvas group above saying otherwise).
bool widget_takes_pointer(const Component& widget);

// Scrollbars taller than wide run bottom to top; sliders and the rest left to right. The
// value 0..1 a pointer at canvas point p sets on a bar of rect r with a handle of `handle`
// share (0 for sliders).
bool bar_is_vertical(const Component& widget, const UiRect& r);
float bar_value_at(const UiRect& r, vec2 p, bool vertical, float handle);

}  // namespace engine
