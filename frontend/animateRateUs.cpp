/*
 * Queues a single horizontal tween for its own RectTransform at start, and does nothing when there
 * is none.
 */
#include "frontend/animateRateUs.h"

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/fx/tween.h"
#include "engine/ui/rect_transform.h"

SKYRUN_COMPONENT(animateRateUs) {}

void animateRateUs::on_start() {
    if (auto* rect = get_component<engine::RectTransform>()) engine::tweens().move_x(*rect, 158.0f, 4.0);
}
