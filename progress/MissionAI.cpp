/*
 * Turns a finished mission step into its effect, chosen by the mission kind set in the scene:
 * Mission1 ends the level through GameManager, Mission2 only adds to a counter. Creation publishes
 * the component as the static instance.
 */
#include "progress/MissionAI.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "progress/GameManager.h"

engine::Ref<MissionAI> MissionAI::instance;

void MissionAI::on_create() { instance = this; }

void MissionAI::on_start() {
    // Drops any count the scene stored in the field, so Mission2 steps are counted from 0 in each
    // play.
    if (mission == Mission::Mission2) count = 0;
}

void MissionAI::MissionDone() {
    switch (mission) {
        case Mission::Mission1:
            if (GameManager* gm = engine::find_first<GameManager>()) gm->LevelComplete();
            break;
        case Mission::Mission2:
            ++count;
            break;
        default:
            break;
    }
}

SKYRUN_COMPONENT(MissionAI) {
    t.field("count", &MissionAI::count);
    t.field("mission", &MissionAI::mission);
    t.field("moveJoystick", &MissionAI::moveJoystick);
    t.field("timeBomb", &MissionAI::timeBomb);
    t.field("explosion", &MissionAI::explosion);
    t.field("explosionObjects", &MissionAI::explosionObjects);
    t.field("pnBlood", &MissionAI::pnBlood);
    t.op("MissionDone", &MissionAI::MissionDone);
}
