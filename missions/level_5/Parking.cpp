/*
 * Registers the landing zone's three scene objects and the tag it compares, each under the same
 * name as its member.
 */
#include "missions/level_5/Parking.h"

#include "engine/core/registry.h"

SKYRUN_COMPONENT(Level_5::Parking) {
    t.field("StilCameraDisplay", &Level_5::Parking::StilCameraDisplay);
    t.field("Aircraft", &Level_5::Parking::Aircraft);
    t.field("mainCamera", &Level_5::Parking::mainCamera);
    t.field("othertag", &Level_5::Parking::othertag);
}
