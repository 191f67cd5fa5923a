/*
 * Settles the ring level at the goal. The trigger swaps the divers, reads the count and picks one
 * of two routines that differ only in how the level ends. Both run on this component, so switching
 * the diver off leaves them running.
 */
#include "missions/DiverTrigger.h"

#include <string>

#include "engine/core/registry.h"
#include "missions/DiverController1.h"
#include "missions/GoalSteps.h"
#include "progress/GameManager.h"
#include "progress/SceneSteps.h"

void DiverTrigger::on_start() { HideObject(AnimatedPlayer); }

void DiverTrigger::on_trigger_enter(engine::Collider& other) {
    if (TagOf(other) != "Player") return;
    engine::GameObject& diver = ObjectOf(other);
    diver.set_active(false);
    ShowObject(AnimatedPlayer);
    // Something tagged "Player" without a diver's counter keeps the last count.
    if (const DiverController1* counter = diver.get_component<DiverController1>()) Rings = counter->RingCount;
    // Reaching the target exactly is enough: with MaxRingCountToWin 5, 5 rings complete the level,
    // while 4 lose it with a cause ending in ": 4 of 5".
    if (Rings < MaxRingCountToWin) {
        // Lost on arrival, even though the panel comes 3 s later.
        GameManager::FailBecause(std::string(LossCause::NotEnoughRings) + ": " + std::to_string(Rings) + " of " +
                                 std::to_string(MaxRingCountToWin));
        start_routine(MakeGameOver());
    } else {
        start_routine(CompleteMyLevel());
    }
}

engine::Routine DiverTrigger::CompleteMyLevel() {
    co_await engine::wait_seconds(3.0);
    CompleteLevel();
}

engine::Routine DiverTrigger::MakeGameOver() {
    co_await engine::wait_seconds(3.0);
    FailLevel();
}

SKYRUN_COMPONENT(DiverTrigger) {
    t.field("AnimatedPlayer", &DiverTrigger::AnimatedPlayer);
    t.field("Rings", &DiverTrigger::Rings);
    t.field("MaxRingCountToWin", &DiverTrigger::MaxRingCountToWin);
}
