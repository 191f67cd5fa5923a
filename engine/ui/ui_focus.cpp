/*
 * Works out keyboard and controller focus from the laid-out scene each time it is asked. refresh()
 * picks the group and the focused widget that act() and shortcut() then rely on, so it has to run
 * first for their answers to match the screen. Arrow moves compare widget centres in window
 * pixels, taken from the same item list that gives refresh() its draw order; Next and Previous
 * follow the scene order collect() produces. One flag, shared by refresh() and move(), tells
 * whether the player has moved, and so whether focus still follows the group's first choice.
 */
#include "engine/ui/ui_focus.h"

#include <cmath>
#include <limits>
#include <map>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/ui/ui_items.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui.h"

namespace engine {

namespace {

KeyOverlay& overlay_slot() {
    static KeyOverlay o;
    return o;
}

// The first Button or Slider in component order, enabled or not; collect() tests enabled() on the
// result. A Scrollbar is not focusable.
Component* widget_of(const GameObject& go) {
    for (auto& c : go.components()) {
        if (c->is_destroyed()) continue;
        if (dynamic_cast<Button*>(c.get()) || dynamic_cast<Slider*>(c.get())) return c.get();
    }
    return nullptr;
}

bool takes_input(const Component& w) {
    if (auto* b = dynamic_cast<const Button*>(&w)) return b->accepts_input();
    if (auto* s = dynamic_cast<const Slider*>(&w)) return s->accepts_input();
    return false;
}

// An object counts as within itself, so a shortcut on the modal panel's own object still works.
bool within(const GameObject& go, const GameObject& root) {
    for (const GameObject* g = &go; g; g = g->parent())
        if (g == &root) return true;
    return false;
}

// Returning early drops the whole subtree, not just this object. The root is exempt from the two
// tests below: it carries the group being collected, so the nested-group test would otherwise end
// the walk at once.
void collect(const GameObject& go, const GameObject& root, std::vector<Component*>& out) {
    if (!go.active_in_hierarchy() || go.is_destroyed()) return;
    if (&go != &root) {
        if (auto* g = go.get_component<FocusGroup>(); g && g->enabled()) return;
        // Faded out of sight: the keys pass over it as the pointer does.
        for (CanvasGroup* cg : go.get_components<CanvasGroup>())
            if (cg->enabled() && cg->alpha <= kFadedOut) return;
    }
    // Added before its children are visited, which gives parents before children. Locked widgets
    // are kept, since only enabled() is asked.
    if (Component* w = widget_of(go); w && w->enabled()) out.push_back(w);
    for (auto& c : go.children()) collect(*c, root, out);
}

// Window-pixel centres of what is on screen now.
std::map<const GameObject*, vec2> centres(vec2 window) {
    std::map<const GameObject*, vec2> out;
    // Objects that are not laid out get no entry, and move() takes a missing entry as out of
    // reach.
    for (const UiItem& it : collect_ui_items(window)) out[it.object] = it.layout.to_window(it.rect.center());
    return out;
}

void press(Component& w) {
    // Press on a focused Slider does nothing, though act() still reports the key as used.
    if (auto* b = dynamic_cast<Button*>(&w)) {
        // The whole of a pointer's click; a locked button answers none of it.
        b->press();
        b->release();
        b->click();
    }
}

}  // namespace

void set_key_overlay(KeyOverlay overlay) { overlay_slot() = std::move(overlay); }
const KeyOverlay& key_overlay() { return overlay_slot(); }
// The function is tested before the call because until an overlay is set it is empty, and calling
// an empty std::function throws.
bool key_overlay_up() { return overlay_slot().up && overlay_slot().up(); }

std::vector<Component*> UiFocus::widgets_of(const FocusGroup& g) {
    std::vector<Component*> out;
    collect(g.game_object(), g.game_object(), out);
    return out;
}

// Tries the group's listed objects in order, then the first widget in scene order that takes
// input, then the first widget even if locked. Null only when the group has no widgets.
Component* UiFocus::first_choice(const FocusGroup& g) const {
    for (const Ref<GameObject>& o : g.first)
        if (GameObject* go = o.get(); go && go->active_in_hierarchy())
            if (Component* w = widget_of(*go); w && takes_input(*w)) return w;
    const auto all = widgets_of(g);
    for (Component* w : all)
        if (takes_input(*w)) return w;
    return all.empty() ? nullptr : all.front();
}

bool UiFocus::modal() const {
    const FocusGroup* g = group_.get();
    return g && g->modal;
}

bool UiFocus::space_presses() const {
    const FocusGroup* g = group_.get();
    return g && g->space_presses;
}

void UiFocus::refresh(vec2 window) {
    if (!Engine::exists()) return;
    FocusGroup* top = nullptr;
    for (const UiItem& it : collect_ui_items(window)) {
        // A panel faded out of sight (a tip waiting its turn) does not take the keys.
        if (it.alpha <= kFadedOut) continue;
        // Overwritten on each match, so the last group in draw order, the topmost, wins.
        if (auto* g = it.object->get_component<FocusGroup>(); g && g->enabled()) top = g;
    }
    if (top != group_.get()) {
        // A new group starts afresh: a choice made in the previous one must not keep focus from
        // settling here.
        group_ = top;
        focused_ = top ? first_choice(*top) : nullptr;
        chosen_by_player_ = false;
        return;
    }
    if (!top) return;
    // Until the player moves, focus follows the panel as it settles (a level selection locks
    // its buttons on its first frame, after it came up).
    if (!chosen_by_player_) {
        focused_ = first_choice(*top);
        return;
    }
    Component* f = focused_.get();
    // Membership is what counts: a widget that was destroyed, disabled or deactivated is missing
    // from the list and loses focus, while one that merely became locked stays in it and keeps the
    // focus the player gave it.
    const auto all = widgets_of(*top);
    if (!f || std::find(all.begin(), all.end(), f) == all.end()) {
        focused_ = first_choice(*top);
        chosen_by_player_ = false;
    }
}

// Needs a current group, which act() has checked before calling. Returns whether focus was placed;
// act() ignores the result, so a move with nowhere to go still uses up the key.
bool UiFocus::move(UiAction a, vec2 window) {
    FocusGroup* g = group_.get();
    Component* from = focused_.get();
    const auto all = widgets_of(*g);
    if (all.empty()) return false;
    if (!from) {
        // With nothing focused, the first key only lands on the first choice and does not count as
        // the player's own move.
        focused_ = first_choice(*g);
        return true;
    }
    if (a == UiAction::Next || a == UiAction::Previous) {
        auto it = std::find(all.begin(), all.end(), from);
        size_t i = it == all.end() ? 0 : static_cast<size_t>(it - all.begin());
        // Adding the size before subtracting keeps the unsigned index from wrapping below zero:
        // with three widgets, Previous from 0 gives (0 + 3 - 1) % 3 = 2.
        i = a == UiAction::Next ? (i + 1) % all.size() : (i + all.size() - 1) % all.size();
        focused_ = all[i];
        chosen_by_player_ = true;
        return true;
    }
    const auto at = centres(window);
    auto c0 = at.find(&from->game_object());
    if (c0 == at.end()) return false;
    // Window pixels run downwards, so Up is negative y.
    const vec2 dir = a == UiAction::Up     ? vec2(0, -1)
                     : a == UiAction::Down ? vec2(0, 1)
                     : a == UiAction::Left ? vec2(-1, 0)
                                           : vec2(1, 0);
    Component* best = nullptr;
    float best_score = std::numeric_limits<float>::max();
    for (Component* w : all) {
        if (w == from) continue;
        auto c = at.find(&w->game_object());
        if (c == at.end()) continue;
        const vec2 d = c->second - c0->second;
        const float along = d.x * dir.x + d.y * dir.y;
        // Widgets behind, level with, or no more than a pixel ahead of the focused one are not in
        // this direction.
        if (along <= 1) continue;
        const float across = std::abs(d.x * dir.y - d.y * dir.x);
        // For Right, a widget 100 px straight ahead scores 100, while one 60 ahead and 30 to the
        // side scores 60 + 2 * 30 = 120, so the straight one wins. On equal scores the earlier in
        // scene order stays.
        const float score = along + 2 * across;
        if (score < best_score) {
            best_score = score;
            best = w;
        }
    }
    if (best) {
        focused_ = best;
        chosen_by_player_ = true;
    }
    return best != nullptr;
}

bool UiFocus::act(UiAction a, vec2 window) {
    FocusGroup* g = group_.get();
    if (!g) return false;
    // A tip during play answers Enter only; the rest of the keyboard keeps flying.
    if (!g->modal && a != UiAction::Press) return false;
    Component* f = focused_.get();
    switch (a) {
        case UiAction::Press:
            // With nothing to press, a modal panel still swallows Enter, while a tip lets it
            // through to the game.
            if (!f) return g->modal;
            press(*f);
            return true;
        case UiAction::Back:
            // A modal panel without a back button uses up Back all the same.
            if (Button* b = g->back.get()) press(*b);
            return true;
        case UiAction::Left:
        case UiAction::Right:
            // The cast gives null when nothing is focused, and the key then falls through to
            // move(). A locked slider keeps its value but still uses the key, so focus does not
            // jump away from it.
            if (auto* s = dynamic_cast<Slider*>(f)) {
                if (s->accepts_input()) {
                    const float step = (s->max_value - s->min_value) / 20;
                    s->set_value(s->value() + (a == UiAction::Right ? step : -step));
                }
                return true;
            }
            move(a, window);
            return true;
        default:
            move(a, window);
            return true;
    }
}

bool UiFocus::shortcut(KeyCode key) {
    FocusGroup* g = group_.get();
    // While a modal panel is up, only shortcuts inside it answer; otherwise any in the scene may.
    const GameObject* modal_root = g && g->modal ? &g->game_object() : nullptr;
    for (KeyShortcut* s : find_all<KeyShortcut>()) {
        if (!s->enabled() || !s->answers(key)) continue;
        Button* b = s->game_object().get_component<Button>();
        // A locked button does not end the search, so another shortcut on the same key can still
        // answer.
        if (!b || !b->accepts_input()) continue;
        if (modal_root && !within(s->game_object(), *modal_root)) continue;
        press(*b);
        return true;
    }
    return false;
}

}  // namespace engine
