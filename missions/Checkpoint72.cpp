/*
 * Guards the last leg of the route with a score test. on_frame keeps `score` up to date,
 * on_trigger_enter decides by it, and each outcome starts its own routine to show a message and
 * hide it again.
 */
#include "missions/Checkpoint72.h"

#include "engine/core/registry.h"
#include "missions/GoalSteps.h"
#include "progress/SceneSteps.h"

// One value for the whole class, kept between instances until an on_frame writes it again.
int Checkpoint72::score = 0;

void Checkpoint72::on_start() {
    HideObject(Getmorepointtext);
}

// Triggers fire in the physics step, before this hook: an entry tests the copy of the
// previous frame.
void Checkpoint72::on_frame() { score = PlanePoints(); }

void Checkpoint72::on_trigger_enter(engine::Collider& other) {
    if (TagOf(other) != othertag) return;
    // With 100 needed, 99 is turned back and 100 goes through. Returning here keeps the checkpoint
    // and its marker in place for another try.
    if (score < kScoreNeeded) {
        start_routine(Getmorepointdisplay());
        return;
    }
    HideObject(Checkpoint2);
    ShowObject(finishingpoint);
    RemoveMapMarker(game_object());
    start_routine(Checkpoint1Display());
}

engine::Routine Checkpoint72::Checkpoint1Display() {
    ShowObject(checkpoint2Text);
    co_await engine::wait_seconds(8.0);
    HideObject(checkpoint2Text);
}

engine::Routine Checkpoint72::Getmorepointdisplay() {
    ShowObject(Getmorepointtext);
    co_await engine::wait_seconds(5.0);
    HideObject(Getmorepointtext);
}

SKYRUN_COMPONENT(Checkpoint72) {
    t.field("finishingpoint", &Checkpoint72::finishingpoint);
    t.field("Checkpoint2", &Checkpoint72::Checkpoint2);
    t.field("Getmorepointtext", &Checkpoint72::Getmorepointtext);
    t.field("checkpoint2Text", &Checkpoint72::checkpoint2Text);
    t.field("othertag", &Checkpoint72::othertag);
}
