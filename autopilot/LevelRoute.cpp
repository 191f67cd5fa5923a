/*
 * Registers the `legs` list of LevelRoute as a component field.
 */
#include "autopilot/LevelRoute.h"

SKYRUN_COMPONENT(LevelRoute) { t.field("legs", &LevelRoute::legs); }
