/*
 * Shared landing sequence: a matching tag starts ShowEnd, which swaps the views and scores at
 * once, and only the level's completion waits for end_wait_.
 */
#include "missions/StillViewParking.h"

#include "missions/GoalSteps.h"
#include "progress/SceneSteps.h"

void StillViewParking::on_start() { HideObject(StilCameraDisplay); }

void StillViewParking::on_trigger_enter(engine::Collider& other) {
    if (TagOf(other) == othertag) start_routine(ShowEnd());
}

engine::Routine StillViewParking::ShowEnd() {
    HideObject(Aircraft);
    HideObject(mainCamera);
    ShowObject(StilCameraDisplay);
    AddPlanePoints(10);
    co_await engine::wait_seconds(end_wait_);
    CompleteLevel();
}
