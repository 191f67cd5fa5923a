/*
 * Registers the landing zone of level 7; the four bound fields are inherited through
 * StillViewParking, not declared in Parking.
 */
#include "missions/level_7/Parking.h"

#include "engine/core/registry.h"

SKYRUN_COMPONENT(Level_7::Parking) {
    t.field("StilCameraDisplay", &Level_7::Parking::StilCameraDisplay);
    t.field("Aircraft", &Level_7::Parking::Aircraft);
    t.field("mainCamera", &Level_7::Parking::mainCamera);
    t.field("othertag", &Level_7::Parking::othertag);
}
