/*
 * Fits a canvas to a window and converts points and rects between the two. ScreenLayout::make()
 * fixes the inset, scale and canvas size that the conversions and rects depend on. Rects are
 * resolved from the outermost canvas downwards, and only as a last step may a backdrop be widened
 * over the inset. The inset source is shared by the whole process and asked again at each
 * ui_safe_insets() call.
 */
#include "engine/ui/ui_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/input/on_screen_controls.h"
#include "engine/ui/ui.h"

namespace engine {

namespace {

std::function<UiInsets()>& insets_source() {
    static std::function<UiInsets()> source;
    return source;
}

// Compares with a tolerance because anchored rects come out of float arithmetic and seldom match
// exactly.
bool near(const UiRect& a, const UiRect& b) {
    const float e = 0.01f;
    return std::abs(a.min.x - b.min.x) < e && std::abs(a.min.y - b.min.y) < e && std::abs(a.max.x - b.max.x) < e &&
           std::abs(a.max.y - b.max.y) < e;
}

// A picture and nothing a player reads or presses.
bool plain_picture(const GameObject& go) {
    bool picture = false;
    for (auto& c : go.components()) {
        if (c->is_destroyed() || !c->enabled()) continue;
        const Component* p = c.get();
        if (dynamic_cast<const Text*>(p) || dynamic_cast<const Button*>(p) || dynamic_cast<const Slider*>(p) ||
            dynamic_cast<const Scrollbar*>(p) || dynamic_cast<const OnScreenStick*>(p) ||
            dynamic_cast<const OnScreenButton*>(p))
            return false;
        // No early return here: a Text or control later in the component list still disqualifies
        // the object.
        if (dynamic_cast<const Image*>(p) || dynamic_cast<const RawImage*>(p)) picture = true;
    }
    return picture;
}

}  // namespace

float canvas_scale(vec2 reference_size, vec2 window_size) {
    // Written as negated comparisons so that NaN also ends up at 1, which keeps the divisions by
    // scale finite.
    if (!(reference_size.x > 0) || !(reference_size.y > 0) || !(window_size.x > 0) || !(window_size.y > 0))
        return 1;
    // The whole reference area stays in the window: the smaller ratio, so a panel authored to
    // fit 1280x720 fits a 4:3 window (more canvas upwards) and a 21:9 one (more sideways).
    return std::min(window_size.x / reference_size.x, window_size.y / reference_size.y);
}

std::function<UiInsets()> set_ui_safe_insets(std::function<UiInsets()> source) {
    // After the swap, source holds the previous function, so a caller can put it back later.
    std::swap(insets_source(), source);
    return source;
}

UiInsets ui_safe_insets() {
    const auto& s = insets_source();
    return s ? s() : UiInsets{};
}

ScreenLayout ScreenLayout::make(vec2 reference_size, vec2 window_size, UiInsets insets) {
    ScreenLayout l;
    l.window = window_size;
    // The inset scales as the banner strip does; at least half the window stays for the UI.
    const float top = insets.top * canvas_scale({1280, 720}, window_size);
    l.top = std::isfinite(top) && top > 0 ? std::min(top, window_size.y * 0.5f) : 0.0f;
    const vec2 area{window_size.x, window_size.y - l.top};
    // Scaled on what the inset leaves: 56 px off a 1280x720 window leaves 1280x664, so the scale
    // is about 0.922 and the canvas about 1388x720 units.
    l.scale = canvas_scale(reference_size, area);
    l.canvas_size = area / l.scale;
    return l;
}

// Flips y and shifts by the inset: the canvas's top edge lands on window y = top, and canvas y = 0
// on the window's bottom edge. to_canvas() must stay its exact inverse, or pointers miss what is
// drawn.
vec2 ScreenLayout::to_window(vec2 p) const { return {p.x * scale, top + (canvas_size.y - p.y) * scale}; }

vec2 ScreenLayout::to_canvas(vec2 p) const { return {p.x / scale, canvas_size.y - (p.y - top) / scale}; }

UiRect ScreenLayout::to_window(const UiRect& r) const {
    const vec2 a = to_window(r.min), b = to_window(r.max);
    // The flip makes the canvas's lower edge the larger window y, so the y values trade places to
    // keep min above max on screen.
    return UiRect{{a.x, b.y}, {b.x, a.y}};
}

ScreenLayout canvas_layout(vec2 reference_size, vec2 window_size) {
    return ScreenLayout::make(reference_size, window_size, ui_safe_insets());
}

UiRect child_rect(const GameObject& child, const UiRect& parent) {
    float shrink = 1;
    return child_rect(child, parent, shrink);
}

UiRect child_rect(const GameObject& child, const UiRect& parent, float& shrink) {
    if (const RectTransform* rt = child.get_component<RectTransform>()) return rt->fitted_in(parent, shrink);
    return parent;
}

UiRect placed_rect(const GameObject& go, const UiRect& laid, const ScreenLayout& layout) {
    // Without an inset the window and canvas rects are the same, so there is nothing to widen.
    if (layout.top > 0 && near(laid, layout.canvas_rect()) && plain_picture(go)) return layout.window_rect();
    return laid;
}

Canvas* root_canvas(const GameObject& go) {
    Canvas* found = nullptr;
    // Climbs all the way up and keeps overwriting, so the outermost canvas wins, enabled or not.
    for (const GameObject* g = &go; g; g = g->parent())
        if (Canvas* c = g->get_component<Canvas>()) found = c;
    return found;
}

namespace {

// Where `go` lays out its children, and how much smaller than authored.
UiRect laid_rect(const GameObject& go, const ScreenLayout& layout, float& shrink) {
    const GameObject* parent = go.parent();
    const bool is_root = go.get_component<Canvas>() && (!parent || !root_canvas(*parent));
    // The outermost canvas fills the safe area whatever its own RectTransform says.
    if (is_root) return layout.canvas_rect();
    // Ancestors are resolved first, so shrink already holds their fits when this object's is
    // applied: 0.5 above and 0.8 here give 0.4.
    const UiRect outer = parent ? laid_rect(*parent, layout, shrink) : layout.canvas_rect();
    return child_rect(go, outer, shrink);
}

}  // namespace

UiRect window_layout_rect(const GameObject& go, const ScreenLayout& layout, float* shrink) {
    float k = 1;
    // Only the object itself is placed; its ancestors count with their laid-out rects, as in the
    // item list's walk.
    const UiRect r = placed_rect(go, laid_rect(go, layout, k), layout);
    if (shrink) *shrink = k;
    return r;
}

}  // namespace engine
