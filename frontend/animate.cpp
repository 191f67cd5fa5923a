/*
 * Hands the tween system one horizontal move at start; an object without a RectTransform is left
 * alone.
 */
#include "frontend/animate.h"

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/fx/tween.h"
#include "engine/ui/rect_transform.h"

SKYRUN_COMPONENT(animate) {}

void animate::on_start() {
    if (auto* rect = get_component<engine::RectTransform>()) engine::tweens().move_x(*rect, -175.0f, 1.0);
}
