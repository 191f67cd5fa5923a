/*
 * Clears the registered flag on start, so a value set beforehand does not survive.
 */
#include "vehicles/Ponit.h"

#include "engine/core/registry.h"

SKYRUN_COMPONENT(Ponit) { t.field("Assigned", &Ponit::Assigned); }

void Ponit::on_start() { Assigned = false; }
