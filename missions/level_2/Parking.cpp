/*
 * Registers the landing zone's view objects and awaited tag by name; kEndWait is a compile-time
 * constant and is not registered.
 */
#include "missions/level_2/Parking.h"

#include "engine/core/registry.h"

SKYRUN_COMPONENT(Level_2::Parking) {
    t.field("StilCameraDisplay", &Level_2::Parking::StilCameraDisplay);
    t.field("Aircraft", &Level_2::Parking::Aircraft);
    t.field("mainCamera", &Level_2::Parking::mainCamera);
    t.field("othertag", &Level_2::Parking::othertag);
}
