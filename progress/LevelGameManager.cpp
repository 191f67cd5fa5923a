/*
 * Freezes game time by setting the engine's global time scale to 0.
 */
#include "progress/LevelGameManager.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"

void LevelGameManager::pause() { engine::set_time_scale(0); }

SKYRUN_COMPONENT(LevelGameManager) { t.op("pause", &LevelGameManager::pause); }
