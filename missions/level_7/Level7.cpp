/*
 * Publishes the component at creation, then lays out a route: the first checkpoint is shown while
 * the second and the finishing point are hidden. That happens during start itself; only the
 * countdown of 200 waits a second.
 */
#include "missions/level_7/Level7.h"

#include "engine/core/registry.h"
#include "missions/GoalSteps.h"
#include "progress/SceneSteps.h"

namespace Level_7 {

engine::Ref<Level7> Level7::instance;

void Level7::on_create() { instance = this; }

void Level7::on_start() {
    invoke(1.0, &Level7::LateStart);
    ShowObject(Checkpoint1);
    HideObject(Checkpoint2);
    HideObject(finishingPoint);
}

void Level7::LateStart() { StartLevelCountdown(200); }

}  // namespace Level_7

SKYRUN_COMPONENT(Level_7::Level7) {
    t.field("Checkpoint1", &Level_7::Level7::Checkpoint1);
    t.field("Checkpoint2", &Level_7::Level7::Checkpoint2);
    t.field("finishingPoint", &Level_7::Level7::finishingPoint);
    t.op("LateStart", &Level_7::Level7::LateStart);
}
