/*
 * Folds the settings of the enabled groups on an object and its ancestors into one answer. The
 * three queries share one upward walk and differ in how they combine: logical and for the flags, a
 * product for alpha. Nothing is cached, so a changed group counts from the next call.
 */
#include "engine/ui/canvas_group.h"

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/ui/ui_math.h"

namespace engine {

SKYRUN_COMPONENT(CanvasGroup) {
    // Goes through the setter, so a scene value of 1.5 is stored as 1.
    t.field_fn("alpha", [](CanvasGroup& g, const json& v, LoadContext& ctx) {
        float a = 1;
        Codec<float>::read(v, a, ctx);
        g.set_alpha(a);
    });
    t.field("interactable", &CanvasGroup::interactable);
    t.field("blocks_raycasts", &CanvasGroup::blocks_raycasts);
}

void CanvasGroup::set_alpha(float a) { alpha = clamp_to_range(a, 0, 1); }

namespace {
// Visits the nearest object first and does not stop early, so fn should combine results in a way
// that does not depend on order.
template <class Fn>
void for_each_enabled_group(const GameObject& go, Fn fn) {
    for (const GameObject* g = &go; g; g = g->parent())
        for (CanvasGroup* cg : g->get_components<CanvasGroup>())
            if (cg->enabled()) fn(*cg);
}
}  // namespace

bool canvas_groups_allow_input(const GameObject& go) {
    bool ok = true;
    for_each_enabled_group(go, [&](const CanvasGroup& g) { ok = ok && g.interactable; });
    return ok;
}

bool canvas_groups_block_raycasts(const GameObject& go) {
    bool blocks = true;
    for_each_enabled_group(go, [&](const CanvasGroup& g) { blocks = blocks && g.blocks_raycasts; });
    return blocks;
}

bool widget_accepts_input(const Component& widget, bool interactable) {
    return interactable && widget.is_active_and_enabled() && canvas_groups_allow_input(widget.game_object());
}

float canvas_groups_alpha(const GameObject& go) {
    // Starting at 1 leaves an object without groups fully opaque; two nested groups at 0.5 give
    // 0.25.
    float a = 1;
    // The public field can be written directly, so clamp here as well.
    for_each_enabled_group(go, [&](const CanvasGroup& g) { a *= clamp_to_range(g.alpha, 0, 1); });
    return a;
}

}  // namespace engine
