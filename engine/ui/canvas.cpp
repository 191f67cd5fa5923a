/*
 * Finds canvases either by gathering the enabled ones and sorting them, or by climbing the parents
 * of one object.
 */
#include "engine/ui/canvas.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/registry.h"

namespace engine {

SKYRUN_COMPONENT(Canvas) {
    t.field("sorting_order", &Canvas::sorting_order);
    t.field("reference_size", &Canvas::reference_size);
}

std::vector<Canvas*> canvases_in_draw_order() {
    std::vector<Canvas*> out;
    for (Canvas* c : find_all<Canvas>())
        if (c->enabled()) out.push_back(c);
    // The sort has to be stable: canvases found with orders 0, 1, 0 come out as first, third,
    // second.
    std::stable_sort(out.begin(), out.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sorting_order < b->sorting_order; });
    return out;
}

Canvas* enclosing_canvas(const GameObject& go) {
    for (const GameObject* g = &go; g; g = g->parent())
        if (Canvas* c = g->get_component<Canvas>()) return c;
    return nullptr;
}

}  // namespace engine
