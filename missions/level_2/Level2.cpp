/*
 * Publishes itself as instance on creation; LateStart, also registered by name, gives the
 * controller 200 seconds and starts its timer.
 */
#include "missions/level_2/Level2.h"

#include "engine/core/registry.h"
#include "missions/GoalSteps.h"

namespace Level_2 {

engine::Ref<Level2> Level2::instance;

void Level2::on_create() { instance = this; }

void Level2::on_start() { invoke(1.0, &Level2::LateStart); }

void Level2::LateStart() { StartLevelCountdown(200); }

}  // namespace Level_2

SKYRUN_COMPONENT(Level_2::Level2) { t.op("LateStart", &Level_2::Level2::LateStart); }
