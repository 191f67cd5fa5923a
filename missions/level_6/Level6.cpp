/*
 * Publishes the component through `instance` as soon as it is created, then hands 200 to the level
 * countdown from a delayed call.
 */
#include "missions/level_6/Level6.h"

#include "engine/core/registry.h"
#include "missions/GoalSteps.h"

namespace Level_6 {

engine::Ref<Level6> Level6::instance;

void Level6::on_create() { instance = this; }

void Level6::on_start() { invoke(1.0, &Level6::LateStart); }

void Level6::LateStart() { StartLevelCountdown(200); }

}  // namespace Level_6

SKYRUN_COMPONENT(Level_6::Level6) { t.op("LateStart", &Level_6::Level6::LateStart); }
