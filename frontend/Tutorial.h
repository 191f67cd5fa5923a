// Tutorial: the nine tutorial messages of level 1, one at a time. Each step operation
// dismisses its own message only while it is the one shown (and only in level 1); the
// next message follows 1 s later, and after the ninth the mission-goal counter is told.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

class Tutorial : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> tutorials;  // the nine messages, in order
    int count = 0;  // the message now due, 0..9

    // The steps, in order: step k only acts while count is k.
    void CharacterMove();
    void CharacterRotate();
    void PickUpCar();
    void GunAimSet();
    void ShootFire();
    void PlayerHealth();
    void MissionHelp();
    void MissionKey();
    void Radar();

    void on_start() override;

private:
    void Step(int k);
    void Show(int index, bool on);
    engine::Routine WaitNextMessage(int seconds);
};
