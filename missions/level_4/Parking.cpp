/*
 * Ends level 4 by exchanging the flying aeroplane and its camera for the pair on the yacht. The
 * yacht pair is hidden at start so that the two never show together before landing. A matching tag
 * starts the exchange.
 */
#include "missions/level_4/Parking.h"

#include "engine/core/registry.h"
#include "missions/GoalSteps.h"
#include "progress/SceneSteps.h"

namespace Level_4 {

void Parking::on_start() {
    HideObject(YachtPlane);
    HideObject(YachtCamera);
}

void Parking::on_trigger_enter(engine::Collider& other) {
    if (TagOf(other) == othertag) start_routine(Showplane());
}

engine::Routine Parking::Showplane() {
    HideObject(PlayerPlane);
    HideObject(PlayerCamera);
    ShowObject(YachtPlane);
    ShowObject(YachtCamera);
    // Scored at landing, ahead of the wait for completion.
    AddPlanePoints(10);
    co_await engine::wait_seconds(kEndWait);
    CompleteLevel();
}

}  // namespace Level_4

SKYRUN_COMPONENT(Level_4::Parking) {
    t.field("PlayerPlane", &Level_4::Parking::PlayerPlane);
    t.field("YachtPlane", &Level_4::Parking::YachtPlane);
    t.field("PlayerCamera", &Level_4::Parking::PlayerCamera);
    t.field("YachtCamera", &Level_4::Parking::YachtCamera);
    t.field("othertag", &Level_4::Parking::othertag);
}
