/*
 * Registers the fields this landing zone inherits from StillViewParking; its behaviour comes from
 * there, its end wait from the constructor.
 */
#include "missions/level_1/Parking.h"

#include "engine/core/registry.h"

SKYRUN_COMPONENT(Level_1::Parking) {
    t.field("othertag", &Level_1::Parking::othertag);
    t.field("StilCameraDisplay", &Level_1::Parking::StilCameraDisplay);
    t.field("Aircraft", &Level_1::Parking::Aircraft);
    t.field("mainCamera", &Level_1::Parking::mainCamera);
}
