#include "missions/PassengerController.h"

#include "engine/core/registry.h"
#include "missions/GoalSteps.h"
#include "progress/SceneSteps.h"

void PassengerController::on_trigger_enter(engine::Collider& other) {
    if (TagOf(other) != "Plane") return;
    HideObject(Passenger);
    // The stop is behind the pilot now, as a passed checkpoint is.
    RemoveMapMarker(game_object());
}

SKYRUN_COMPONENT(PassengerController) { t.field("Passenger", &PassengerController::Passenger); }
