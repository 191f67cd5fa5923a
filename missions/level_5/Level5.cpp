/*
 * Makes itself reachable through instance on creation and leaves the countdown to LateStart, which
 * StartLevelCountdown turns into time 200 plus one Timer() call.
 */
#include "missions/level_5/Level5.h"

#include "engine/core/registry.h"
#include "missions/GoalSteps.h"

namespace Level_5 {

engine::Ref<Level5> Level5::instance;

void Level5::on_create() { instance = this; }

void Level5::on_start() { invoke(1.0, &Level5::LateStart); }

void Level5::LateStart() { StartLevelCountdown(200); }

}  // namespace Level_5

SKYRUN_COMPONENT(Level_5::Level5) { t.op("LateStart", &Level_5::Level5::LateStart); }
