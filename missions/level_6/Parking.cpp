#include "missions/level_6/Parking.h"

#include "engine/core/registry.h"
#include "missions/GoalSteps.h"
#include "progress/SceneSteps.h"

namespace Level_6 {

void Parking::on_start() { HideObject(StilCameraDisplay); }

void Parking::on_trigger_enter(engine::Collider& other) {
    if (TagOf(other) == othertag) start_routine(ShowEnd());
}

engine::Routine Parking::ShowEnd() {
    HideObject(Aircraft);
    HideObject(mainCamera);
    ShowObject(StilCameraDisplay);
    AddPlanePoints(10);
    co_await engine::wait_seconds(kEndWait);
    CompleteLevel();
}

}  // namespace Level_6

SKYRUN_COMPONENT(Level_6::Parking) {
    t.field("StilCameraDisplay", &Level_6::Parking::StilCameraDisplay);
    t.field("Aircraft", &Level_6::Parking::Aircraft);
    t.field("mainCamera", &Level_6::Parking::mainCamera);
    t.field("othertag", &Level_6::Parking::othertag);
}
