/*
 * Starts one horizontal tween on its own RectTransform when the component starts; without a
 * RectTransform nothing moves.
 */
#include "frontend/animateMoreGames.h"

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/fx/tween.h"
#include "engine/ui/rect_transform.h"

SKYRUN_COMPONENT(animateMoreGames) {}

void animateMoreGames::on_start() {
    if (auto* rect = get_component<engine::RectTransform>()) engine::tweens().move_x(*rect, 192.0f, 2.5);
}
