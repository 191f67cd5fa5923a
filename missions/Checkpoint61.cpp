/*
 * Opens the landing goal only to an aeroplane with enough points. Each frame copies the points
 * into `score`, and a trigger entry compares that copy with kScoreNeeded to choose between the
 * get-more-points message and opening the goal.
 */
#include "missions/Checkpoint61.h"

#include "engine/core/registry.h"
#include "missions/GoalSteps.h"
#include "progress/SceneSteps.h"

// Static, so all instances share one value, and on_start does not reset it; the next on_frame
// overwrites it.
int Checkpoint61::score = 0;

void Checkpoint61::on_start() {
    HideObject(finishingpoint);
    HideObject(Getmorepointtext);
}

// Triggers fire in the physics step, before this hook: an entry tests the copy of the
// previous frame.
void Checkpoint61::on_frame() { score = PlanePoints(); }

void Checkpoint61::on_trigger_enter(engine::Collider& other) {
    if (TagOf(other) != othertag) return;
    // A score equal to kScoreNeeded passes. The early return leaves the marker and the route as
    // they were, so the player can come back with more points.
    if (score < kScoreNeeded) {
        start_routine(Getmorepointdisplay());
        return;
    }
    ShowObject(finishingpoint);
    HideObject(Checkpoint1);
    RemoveMapMarker(game_object());
    start_routine(Checkpoint1Display());
}

engine::Routine Checkpoint61::Checkpoint1Display() {
    ShowObject(checkpoint1Text);
    co_await engine::wait_seconds(8.0);
    HideObject(checkpoint1Text);
}

engine::Routine Checkpoint61::Getmorepointdisplay() {
    ShowObject(Getmorepointtext);
    co_await engine::wait_seconds(5.0);
    HideObject(Getmorepointtext);
}

SKYRUN_COMPONENT(Checkpoint61) {
    t.field("finishingpoint", &Checkpoint61::finishingpoint);
    t.field("Checkpoint1", &Checkpoint61::Checkpoint1);
    t.field("Getmorepointtext", &Checkpoint61::Getmorepointtext);
    t.field("checkpoint1Text", &Checkpoint61::checkpoint1Text);
    t.field("othertag", &Checkpoint61::othertag);
}
