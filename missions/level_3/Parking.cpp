/*
 * Registers four fields of the landing zone by name; the strings stay as they are if a member is
 * renamed.
 */
#include "missions/level_3/Parking.h"

#include "engine/core/registry.h"

SKYRUN_COMPONENT(Level_3::Parking) {
    t.field("StilCameraDisplay", &Level_3::Parking::StilCameraDisplay);
    t.field("Aircraft", &Level_3::Parking::Aircraft);
    t.field("mainCamera", &Level_3::Parking::mainCamera);
    t.field("othertag", &Level_3::Parking::othertag);
}
