/*
 * Moves the route on by one checkpoint when the tagged object enters, then leaves the timed
 * message to a routine. Nothing is hidden at start, so until then both checkpoints keep the state
 * the scene gave them.
 */
#include "missions/Checkpoint71.h"

#include "engine/core/registry.h"
#include "missions/GoalSteps.h"
#include "progress/SceneSteps.h"

void Checkpoint71::on_trigger_enter(engine::Collider& other) {
    if (TagOf(other) != othertag) return;
    HideObject(Checkpoint1);
    ShowObject(Checkpoint2);
    RemoveMapMarker(game_object());
    start_routine(Checkpoint1Display());
}

engine::Routine Checkpoint71::Checkpoint1Display() {
    ShowObject(checkpoint1Text);
    co_await engine::wait_seconds(8.0);
    HideObject(checkpoint1Text);
}

SKYRUN_COMPONENT(Checkpoint71) {
    t.field("Checkpoint1", &Checkpoint71::Checkpoint1);
    t.field("Checkpoint2", &Checkpoint71::Checkpoint2);
    t.field("othertag", &Checkpoint71::othertag);
    t.field("checkpoint1Text", &Checkpoint71::checkpoint1Text);
}
