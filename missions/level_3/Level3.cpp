/*
 * Sets instance on creation and schedules LateStart from on_start; without a GameManager the
 * countdown step is skipped and play goes on.
 */
#include "missions/level_3/Level3.h"

#include "engine/core/registry.h"
#include "missions/GoalSteps.h"

namespace Level_3 {

engine::Ref<Level3> Level3::instance;

void Level3::on_create() { instance = this; }

void Level3::on_start() { invoke(1.0, &Level3::LateStart); }

void Level3::LateStart() { StartLevelCountdown(200); }

}  // namespace Level_3

SKYRUN_COMPONENT(Level_3::Level3) { t.op("LateStart", &Level_3::Level3::LateStart); }
