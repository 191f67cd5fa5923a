/*
 * Prepares the route in the start hook, so just the first of its three objects is showing before
 * the delayed call comes. That call, one second later, sets the countdown going with 200.
 */
#include "missions/level_8/Level8.h"

#include "engine/core/registry.h"
#include "missions/GoalSteps.h"
#include "progress/SceneSteps.h"

namespace Level_8 {

engine::Ref<Level8> Level8::instance;

void Level8::on_create() { instance = this; }

void Level8::on_start() {
    invoke(1.0, &Level8::LateStart);
    ShowObject(Checkpoint1);
    HideObject(Checkpoint2);
    HideObject(finishingPoint);
}

void Level8::LateStart() { StartLevelCountdown(200); }

}  // namespace Level_8

SKYRUN_COMPONENT(Level_8::Level8) {
    t.field("Checkpoint1", &Level_8::Level8::Checkpoint1);
    t.field("Checkpoint2", &Level_8::Level8::Checkpoint2);
    t.field("finishingPoint", &Level_8::Level8::finishingPoint);
    t.op("LateStart", &Level_8::Level8::LateStart);
}
