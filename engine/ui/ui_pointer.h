// Pointers (the mouse and each finger) on the UI: presses, drags and releases turned into the
// widgets' events, in the order they happen. The window runtime calls these in the input
// phase; tests call them directly with window pixels.
//
//   down(id, p, window)   press what the pointer reaches: a Button fires on_press, a slider or
//                         scrollbar jumps to the point, a stick or on-screen button is held.
//                         True when the UI took the pointer (the 3D view should not).
//   move(id, p, window)   drags: sliders, scrollbars and sticks follow
//   up(id, p, window)     a Button fires on_release, then on_click when the pointer is still
//                         over it; sticks and on-screen buttons let go
//   cancel_all()          lets go of everything with no clicks (the window lost focus)
//   cancel_if(pred)       the same for the pointers holding a widget that pred picks
//   holds(widget)         whether some pointer is pressing it now (to draw it pressed)
//
//   set_pointer_overlay(fn)   something drawn over every canvas (the house adverts): each
//                         press goes to fn(p, window) first; when it returns true it took the
//                         press and the UI under it sees nothing
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {

class Component;

using PointerOverlay = std::function<bool(vec2 p, vec2 window)>;
void set_pointer_overlay(PointerOverlay overlay);

class UiPointers {
public:
    bool down(int id, vec2 p, vec2 window);
    void move(int id, vec2 p, vec2 window);
    void up(int id, vec2 p, vec2 window);
    void cancel_all();
    void cancel_if(const std::function<bool(const Component&)>& pred);
    bool holds(const Component* widget) const;
    bool any() const { return !sessions_.empty(); }
    bool active(int id) const { return sessions_.count(id) > 0; }
    // What the pointers press now, in the order of the pointers' ids.
    std::vector<Component*> held() const;

private:
    void drag(Component& w, vec2 p, vec2 window);
    struct Session {
        Ref<Component> widget;
    };
    std::map<int, Session> sessions_;
};

}  // namespace engine
