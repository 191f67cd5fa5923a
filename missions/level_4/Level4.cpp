/*
 * Stores itself in the static instance, then delays the 200 s countdown by one second through
 * LateStart, which is also registered by name.
 */
#include "missions/level_4/Level4.h"

#include "engine/core/registry.h"
#include "missions/GoalSteps.h"

namespace Level_4 {

engine::Ref<Level4> Level4::instance;

void Level4::on_create() { instance = this; }

void Level4::on_start() { invoke(1.0, &Level4::LateStart); }

void Level4::LateStart() { StartLevelCountdown(200); }

}  // namespace Level_4

SKYRUN_COMPONENT(Level_4::Level4) { t.op("LateStart", &Level_4::Level4::LateStart); }
