// DiverTrigger: the goal zone of the ring level. The arriving diver gives way to an
// animated diver; 3 s of game time later the level completes if the diver brought at
// least MaxRingCountToWin rings, and is lost otherwise. The count is taken on arrival.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

class DiverTrigger : public engine::Component {
public:
    engine::Ref<engine::GameObject> AnimatedPlayer;  // hidden at start
    int Rings = 0;                                   // the arriving diver's count
    int MaxRingCountToWin = 0;

    engine::Routine CompleteMyLevel();
    engine::Routine MakeGameOver();

    void on_start() override;
    void on_trigger_enter(engine::Collider& other) override;
};
