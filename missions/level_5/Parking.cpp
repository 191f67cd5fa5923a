#include "missions/level_5/Parking.h"

#include "engine/core/registry.h"
#include "missions/GoalSteps.h"
#include "progress/SceneSteps.h"

namespace Level_5 {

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

}  // namespace Level_5

SKYRUN_COMPONENT(Level_5::Parking) {
    t.field("StilCameraDisplay", &Level_5::Parking::StilCameraDisplay);
    t.field("Aircraft", &Level_5::Parking::Aircraft);
    t.field("mainCamera", &Level_5::Parking::mainCamera);
    t.field("othertag", &Level_5::Parking::othertag);
}
