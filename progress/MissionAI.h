// MissionAI: the mission-goal counter. The tutorial's last step reports here.
//
//   MissionAI::instance->MissionDone()   Mission1: complete the level; Mission2: count one
//                                        step; other kinds: nothing
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "progress/Mission.h"

class MissionAI : public engine::Component {
public:
    static engine::Ref<MissionAI> instance;  // the counter of the loaded scene
    int count = 0;                           // steps counted for Mission2
    Mission mission = Mission::Mission1;
    engine::Ref<engine::GameObject> moveJoystick;
    engine::Ref<engine::GameObject> timeBomb;
    engine::Ref<engine::GameObject> explosion;
    engine::Ref<engine::GameObject> explosionObjects;
    engine::Ref<engine::GameObject> pnBlood;

    // With no level controller in the scene a Mission1 step does nothing.
    void MissionDone();

    void on_create() override;
    void on_start() override;
};
