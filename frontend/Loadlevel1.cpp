/*
 * Offers scene buttons a load by build index instead of by name.
 */
#include "frontend/Loadlevel1.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"

SKYRUN_COMPONENT(Loadlevel1) { t.op("LoadLevel", &Loadlevel1::LoadLevel); }

void Loadlevel1::LoadLevel() { engine::load_scene(1); }
