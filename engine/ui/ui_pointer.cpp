/*
 * Routes pointer input to widgets by pointer id. A press searches the items laid out at that
 * moment and stores the widget it reaches in a session; later moves and the release go to that
 * stored widget, wherever the pointer has gone since. Sessions hold Refs, so each use looks the
 * widget up again and copes with one that is gone. Cancelling ends sessions with a release but no
 * click.
 */
#include "engine/ui/ui_pointer.h"

#include "engine/core/game_object.h"
#include "engine/input/on_screen_controls.h"
#include "engine/ui/ui_items.h"
#include "engine/ui/ui.h"

namespace engine {

namespace {

const UiItem* item_of(const std::vector<UiItem>& items, const Component& w) {
    for (auto& it : items)
        if (it.object == &w.game_object()) return &it;
    return nullptr;
}

PointerOverlay& overlay_slot() {
    static PointerOverlay o;
    return o;
}

}  // namespace

void set_pointer_overlay(PointerOverlay overlay) { overlay_slot() = std::move(overlay); }

bool UiPointers::down(int id, vec2 p, vec2 window) {
    if (const PointerOverlay& o = overlay_slot(); o && o(p, window)) return true;
    // A second press with an id still in use ends the first one as a normal release at the new
    // point, so a Button pressed before may also get its click here.
    if (sessions_.count(id)) up(id, p, window);
    const auto items = collect_ui_items(window);
    const PointerTarget t = find_pointer_target(items, p);
    // With no widget there is no session, yet a blocked point still counts as taken by the UI.
    if (!t.widget) return t.blocked;
    Component* w = t.widget;
    // Stored before the widget is told, so a handler run by the press already finds this pointer
    // in held() and holds().
    sessions_[id] = Session{w};
    if (auto* b = dynamic_cast<Button*>(w)) {
        b->press();
    } else if (auto* s = dynamic_cast<OnScreenButton*>(w)) {
        s->hold();
    } else {
        drag(*w, p, window);
    }
    return true;
}

void UiPointers::move(int id, vec2 p, vec2 window) {
    auto it = sessions_.find(id);
    if (it == sessions_.end()) return;
    Component* w = it->second.widget.get();
    if (!w) {
        sessions_.erase(it);
        return;
    }
    if (dynamic_cast<Slider*>(w) || dynamic_cast<Scrollbar*>(w) || dynamic_cast<OnScreenStick*>(w)) drag(*w, p, window);
}

void UiPointers::drag(Component& w, vec2 p, vec2 window) {
    // A widget that stops taking the pointer mid-drag keeps its value and its session; only the
    // movement is dropped.
    if (!widget_takes_pointer(w)) return;
    const auto items = collect_ui_items(window);
    const UiItem* item = item_of(items, w);
    if (!item) return;
    // The item's rect is in canvas units while p is in window pixels, so the point is converted
    // before they are compared.
    const vec2 cp = item->layout.to_canvas(p);
    if (auto* s = dynamic_cast<Slider*>(&w)) {
        const float t = bar_value_at(item->rect, cp, bar_is_vertical(w, item->rect), 0);
        // Maps the fraction onto the slider's range: 0.25 on a slider from 10 to 20 gives 12.5.
        s->set_value(s->min_value + (s->max_value - s->min_value) * t);
    } else if (auto* sb = dynamic_cast<Scrollbar*>(&w)) {
        sb->set_value(bar_value_at(item->rect, cp, bar_is_vertical(w, item->rect), sb->size));
    } else if (auto* st = dynamic_cast<OnScreenStick*>(&w)) {
        const vec2 size = item->rect.size();
        // The shorter side sets the reach: a 200 by 120 rect gives a radius of 60.
        const float radius = 0.5f * std::min(size.x, size.y);
        st->hold(stick_value(item->rect.center(), radius, cp, st->dead_zone));
    }
}

void UiPointers::up(int id, vec2 p, vec2 window) {
    auto it = sessions_.find(id);
    if (it == sessions_.end()) return;
    Component* w = it->second.widget.get();
    // Erased before any handler runs, so a handler that cancels pointers cannot release this
    // widget a second time.
    sessions_.erase(it);
    if (!w) return;
    if (auto* b = dynamic_cast<Button*>(w)) {
        b->release();
        // A click needs the pointer to come up over the button it went down on.
        const auto items = collect_ui_items(window);
        if (find_pointer_target(items, p).widget == b) b->click();
    } else if (auto* s = dynamic_cast<OnScreenButton*>(w)) {
        s->release();
    } else if (auto* st = dynamic_cast<OnScreenStick*>(w)) {
        st->release();
    }
}

namespace {
// A null widget fails every cast and is ignored. Sliders and scrollbars have nothing to release.
void let_go(Component* w) {
    if (auto* b = dynamic_cast<Button*>(w)) b->release();
    else if (auto* ob = dynamic_cast<OnScreenButton*>(w)) ob->release();
    else if (auto* st = dynamic_cast<OnScreenStick*>(w)) st->release();
}
}  // namespace

void UiPointers::cancel_all() {
    for (auto& [id, s] : sessions_) let_go(s.widget.get());
    sessions_.clear();
}

void UiPointers::cancel_if(const std::function<bool(const Component&)>& pred) {
    // Taken out first: a release handler may press or cancel pointers itself.
    std::vector<Ref<Component>> gone;
    for (auto it = sessions_.begin(); it != sessions_.end();) {
        Component* w = it->second.widget.get();
        if (w && pred(*w)) {
            gone.push_back(it->second.widget);
            it = sessions_.erase(it);
        } else {
            ++it;
        }
    }
    // Each Ref is looked up again, since an earlier release handler may have destroyed a later
    // widget.
    for (auto& w : gone)
        if (Component* c = w.get()) let_go(c);
}

std::vector<Component*> UiPointers::held() const {
    std::vector<Component*> out;
    for (auto& [id, s] : sessions_)
        if (Component* w = s.widget.get()) out.push_back(w);
    return out;
}

bool UiPointers::holds(const Component* widget) const {
    for (auto& [id, s] : sessions_)
        if (s.widget.get() == widget) return true;
    return false;
}

}  // namespace engine
