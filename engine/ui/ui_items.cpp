/*
 * Flattens the canvas trees into one list in paint order and searches it from the end for
 * pointers, so what is painted last is reached first. Opacity, ray blocking and fit are passed
 * down the recursion by value, so a canvas group affects its own object and those below it but not
 * its siblings. A PointerTarget points into the list it was found in, so that list must outlive it
 * and stay unchanged.
 */
#include "engine/ui/ui_items.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/input/on_screen_controls.h"
#include "engine/ui/ui.h"

namespace engine {

namespace {

// Asks only what kind of component is there, not whether it is interactable, so a locked button
// still stops the pointer from reaching what lies behind it.
bool catches(const GameObject& go) {
    for (auto& c : go.components()) {
        if (c->is_destroyed() || !c->enabled()) continue;
        Component* p = c.get();
        if (dynamic_cast<Image*>(p) || dynamic_cast<RawImage*>(p) || dynamic_cast<Button*>(p) ||
            dynamic_cast<Slider*>(p) || dynamic_cast<Scrollbar*>(p) || dynamic_cast<OnScreenStick*>(p) ||
            dynamic_cast<OnScreenButton*>(p))
            return true;
    }
    return false;
}

void walk(GameObject& go, Canvas* canvas, const ScreenLayout& layout, const UiRect& parent, float shrink, float alpha,
          bool blocks, int depth, bool is_root, bool touch_shown, std::vector<UiItem>& out) {
    if (!go.active_in_hierarchy() || go.is_destroyed()) return;
    // Hidden on-screen controls are neither drawn nor hit (on_screen_controls.h).
    if (!touch_shown && is_touch_control(go)) return;
    // A disabled nested canvas hides its whole subtree.
    if (!is_root)
        if (Canvas* nested = go.get_component<Canvas>(); nested && !nested->enabled()) return;
    UiItem item;
    item.object = &go;
    item.canvas = canvas;
    item.layout = layout;
    // child_rect() also updates shrink with this object's own fit, so it has to run before
    // item.shrink is set and before the children are walked.
    const UiRect laid = is_root ? layout.canvas_rect() : child_rect(go, parent, shrink);
    item.rect = placed_rect(go, laid, layout);
    item.shrink = shrink;
    for (CanvasGroup* g : go.get_components<CanvasGroup>())
        if (g->enabled()) {
            // Opacities multiply: a group at 0.5 inside another at 0.5 gives 0.25. Clamping keeps
            // a group above 1 from brightening what its parent faded.
            alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
            blocks = blocks && g->blocks_raycasts;
        }
    item.alpha = alpha;
    item.blocks_raycasts = blocks;
    item.catches_pointer = catches(go);
    item.depth = depth;
    out.push_back(item);
    // Children get the laid-out rect, not item.rect: a backdrop stretched over the top inset must
    // not pull its contents up with it.
    for (auto& ch : go.children()) walk(*ch, canvas, layout, laid, shrink, alpha, blocks, depth + 1, false, touch_shown, out);
}

}  // namespace

std::vector<UiItem> collect_ui_items(vec2 window_size) { return collect_ui_items(window_size, ui_safe_insets()); }

std::vector<UiItem> collect_ui_items(vec2 window_size, UiInsets insets) {
    std::vector<UiItem> out;
    const bool touch_shown = touch_controls_shown();
    for (Canvas* c : canvases_in_draw_order()) {
        GameObject& go = c->game_object();
        // A canvas inside another is drawn with its outer one.
        if (go.parent() && root_canvas(*go.parent())) continue;
        const ScreenLayout layout = ScreenLayout::make(c->reference_size, window_size, insets);
        // Groups above the canvas object count too.
        float alpha = 1;
        bool blocks = true;
        // walk() starts at the canvas object and never sees its ancestors, so their groups are
        // folded in here.
        for (GameObject* g = go.parent(); g; g = g->parent())
            for (CanvasGroup* cg : g->get_components<CanvasGroup>())
                if (cg->enabled()) {
                    alpha *= std::clamp(cg->alpha, 0.0f, 1.0f);
                    blocks = blocks && cg->blocks_raycasts;
                }
        walk(go, c, layout, layout.canvas_rect(), 1, alpha, blocks, 0, true, touch_shown, out);
    }
    return out;
}

bool widget_takes_pointer(const Component& widget) {
    if (auto* b = dynamic_cast<const Button*>(&widget)) return b->accepts_input();
    if (auto* s = dynamic_cast<const Slider*>(&widget)) return s->accepts_input();
    if (auto* s = dynamic_cast<const Scrollbar*>(&widget)) return s->accepts_input();
    return widget_accepts_input(widget, true);
}

namespace {

// Disabled widgets are returned too; the caller decides whether the one found takes input.
Component* widget_on(const GameObject& go) {
    for (auto& c : go.components()) {
        if (c->is_destroyed()) continue;
        Component* p = c.get();
        if (dynamic_cast<Button*>(p) || dynamic_cast<Slider*>(p) || dynamic_cast<Scrollbar*>(p) ||
            dynamic_cast<OnScreenStick*>(p) || dynamic_cast<OnScreenButton*>(p))
            return p;
    }
    return nullptr;
}

}  // namespace

PointerTarget find_pointer_target(const std::vector<UiItem>& items, vec2 window_point) {
    PointerTarget t;
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        // What is faded out of sight (a promo waiting for its picture) is not there to press.
        if (!it->catches_pointer || !it->blocks_raycasts || it->alpha <= kFadedOut) continue;
        // Converted for each item, since canvases can differ in reference size and so in scale.
        const vec2 p = it->layout.to_canvas(window_point);
        if (!it->rect.contains(p)) continue;
        // The nearest widget on the object or above it, within its canvas.
        for (const GameObject* g = it->object; g; g = g->parent()) {
            if (Component* w = widget_on(*g)) {
                // A widget that refuses input ends the climb, and the pointer is reported as
                // blocked rather than passed to a widget further up.
                if (!widget_takes_pointer(*w)) break;
                t.widget = w;
                // Parents precede their children in the list, so going on from here towards the
                // front finds the widget's own item.
                for (auto jt = it; jt != items.rend(); ++jt)
                    if (jt->object == g) {
                        t.item = &*jt;
                        break;
                    }
                return t;
            }
            if (g == &it->canvas->game_object()) break;
        }
        // The topmost catching item under the point settles the matter; nothing beneath it is
        // tried.
        t.blocked = true;
        return t;
    }
    return t;
}

bool bar_is_vertical(const Component& widget, const UiRect& r) {
    return dynamic_cast<const Scrollbar*>(&widget) && r.size().y > r.size().x;
}

float bar_value_at(const UiRect& r, vec2 p, bool vertical, float handle) {
    const float len = vertical ? r.size().y : r.size().x;
    const float at = vertical ? p.y - r.min.y : p.x - r.min.x;
    const float h = std::clamp(handle, 0.0f, 1.0f) * len;
    // The handle's centre travels only this far. On a bar 200 long with a 0.2 handle, h is 40 and
    // travel 160, so a point at 100 gives (100 - 20) / 160 = 0.5.
    const float travel = len - h;
    // A handle as long as the bar, or an empty bar, leaves no travel; the value is 0 instead of a
    // division by zero.
    if (!(travel > 0)) return 0;
    return std::clamp((at - h * 0.5f) / travel, 0.0f, 1.0f);
}

}  // namespace engine
