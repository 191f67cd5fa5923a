#include "missions/level_3/Parking.h"

#include "engine/core/registry.h"
#include "missions/GoalSteps.h"
#include "progress/SceneSteps.h"

namespace Level_3 {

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

}  // namespace Level_3

SKYRUN_COMPONENT(Level_3::Parking) {
    t.field("StilCameraDisplay", &Level_3::Parking::StilCameraDisplay);
    t.field("Aircraft", &Level_3::Parking::Aircraft);
    t.field("mainCamera", &Level_3::Parking::mainCamera);
    t.field("othertag", &Level_3::Parking::othertag);
}
