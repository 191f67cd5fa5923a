/*
 * Registers the landing zone of level 8 with the engine and binds its four fields by name.
 */
#include "missions/level_8/Parking.h"

#include "engine/core/registry.h"

SKYRUN_COMPONENT(Level_8::Parking) {
    t.field("StilCameraDisplay", &Level_8::Parking::StilCameraDisplay);
    t.field("Aircraft", &Level_8::Parking::Aircraft);
    t.field("mainCamera", &Level_8::Parking::mainCamera);
    t.field("othertag", &Level_8::Parking::othertag);
}
