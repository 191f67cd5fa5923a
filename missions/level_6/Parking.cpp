/*
 * Registers the landing zone of level 6 with the engine and binds its four fields by name.
 */
#include "missions/level_6/Parking.h"

#include "engine/core/registry.h"

SKYRUN_COMPONENT(Level_6::Parking) {
    t.field("StilCameraDisplay", &Level_6::Parking::StilCameraDisplay);
    t.field("Aircraft", &Level_6::Parking::Aircraft);
    t.field("mainCamera", &Level_6::Parking::mainCamera);
    t.field("othertag", &Level_6::Parking::othertag);
}
