/*
 * Lets the tagged object through to the landing goal once its score is high enough. The score is
 * copied every frame and tested on entry; a pass swaps the checkpoint for the goal, a refusal only
 * brings up a message, and both messages are timed by routines.
 */
#include "missions/Checkpoint82.h"

#include "engine/core/registry.h"
#include "missions/GoalSteps.h"
#include "progress/SceneSteps.h"

// Shared by all instances and not cleared in on_start; it holds the old value until the next
// on_frame.
int Checkpoint82::score = 0;

void Checkpoint82::on_start() {
    HideObject(Getmorepointtext);
}

// Triggers fire in the physics step, before this hook: an entry tests the copy of the
// previous frame.
void Checkpoint82::on_frame() { score = PlanePoints(); }

void Checkpoint82::on_trigger_enter(engine::Collider& other) {
    if (TagOf(other) != othertag) return;
    // The test is strict, so reaching kScoreNeeded exactly is enough. A refused entry changes
    // nothing on the route and can be repeated.
    if (score < kScoreNeeded) {
        start_routine(Getmorepointdisplay());
        return;
    }
    HideObject(Checkpoint2);
    ShowObject(finishingpoint);
    RemoveMapMarker(game_object());
    start_routine(Checkpoint1Display());
}

engine::Routine Checkpoint82::Checkpoint1Display() {
    ShowObject(checkpoint2Text);
    co_await engine::wait_seconds(8.0);
    HideObject(checkpoint2Text);
}

engine::Routine Checkpoint82::Getmorepointdisplay() {
    ShowObject(Getmorepointtext);
    co_await engine::wait_seconds(5.0);
    HideObject(Getmorepointtext);
}

SKYRUN_COMPONENT(Checkpoint82) {
    t.field("finishingpoint", &Checkpoint82::finishingpoint);
    t.field("Getmorepointtext", &Checkpoint82::Getmorepointtext);
    t.field("Checkpoint2", &Checkpoint82::Checkpoint2);
    t.field("checkpoint2Text", &Checkpoint82::checkpoint2Text);
    t.field("othertag", &Checkpoint82::othertag);
}
