/*
 * Tells whether a goal is behind the player: a ring by its visibility or the controller's record
 * of passed rings, other goals by their mini-map marker.
 */
#include "progress/GoalOrder.h"

#include "engine/core/registry.h"
#include "engine/fx/mini_map.h"
#include "progress/GameManager.h"

SKYRUN_COMPONENT(GoalOrder) {
    t.field("goals", &GoalOrder::goals);
    t.field("recall", &GoalOrder::recall);
}

bool GoalOrder::IsRing(const engine::GameObject& goal) { return goal.tag == "Ring"; }

bool GoalOrder::Done(const engine::GameObject& goal) {
    if (goal.is_destroyed()) return true;
    if (IsRing(goal)) {
        if (!goal.active_self()) return true;
        const GameManager* gm = GameManager::instance.get();
        // With no level controller, a ring that still shows counts as not done.
        return gm && gm->WasRingPassed(goal);
    }
    const auto* marker = goal.get_component<engine::MiniMapMarker>();
    return !marker || marker->is_destroyed() || marker->removing();
}
