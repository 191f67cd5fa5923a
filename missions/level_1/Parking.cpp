#include "missions/level_1/Parking.h"

#include "engine/core/registry.h"
#include "missions/GoalSteps.h"
#include "progress/SceneSteps.h"

namespace Level_1 {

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

}  // namespace Level_1

SKYRUN_COMPONENT(Level_1::Parking) {
    t.field("othertag", &Level_1::Parking::othertag);
    t.field("StilCameraDisplay", &Level_1::Parking::StilCameraDisplay);
    t.field("Aircraft", &Level_1::Parking::Aircraft);
    t.field("mainCamera", &Level_1::Parking::mainCamera);
}
