/*
 * Keeps the goal out of sight from the start until a collider with the right tag enters the
 * trigger. The goal and the marker change within that call, while a routine takes the message down
 * later.
 */
#include "missions/Checkpoint1.h"

#include "engine/core/registry.h"
#include "missions/GoalSteps.h"
#include "progress/SceneSteps.h"

void Checkpoint1::on_start() {
    HideObject(finishingpoint);
}

void Checkpoint1::on_trigger_enter(engine::Collider& other) {
    if (TagOf(other) != othertag) return;
    ShowObject(finishingpoint);
    RemoveMapMarker(game_object());
    start_routine(Checkpoint1Display());
}

engine::Routine Checkpoint1::Checkpoint1Display() {
    ShowObject(checkpoint1Text);
    co_await engine::wait_seconds(8.0);
    HideObject(checkpoint1Text);
}

SKYRUN_COMPONENT(Checkpoint1) {
    t.field("finishingpoint", &Checkpoint1::finishingpoint);
    t.field("checkpoint1Text", &Checkpoint1::checkpoint1Text);
    t.field("othertag", &Checkpoint1::othertag);
}
