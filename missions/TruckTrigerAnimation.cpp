/*
 * Reports the "Player" vehicle at a front trigger volume and offers a separate 3-2-1 on a label.
 * The volume's events and the count share no state. The count only changes text and does not end
 * the level.
 */
#include "missions/TruckTrigerAnimation.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/ui/text.h"
#include "missions/GoalSteps.h"
#include "progress/GameManager.h"

void TruckTrigerAnimation::on_trigger_stay(engine::Collider& other) {
    if (triggerType == TriggerType::Front && TagOf(other) == "Player") engine::log("PlayerEntertfront");
}

void TruckTrigerAnimation::on_trigger_exit(engine::Collider& other) {
    // Leaving a back volume, or any other object leaving a front one, keeps t0 as it is.
    if (triggerType != TriggerType::Front || TagOf(other) != "Player") return;
    engine::log("PlayerEnterDownFrnt");
    if (GameManager* gm = GameManager::instance.get()) gm->t0 = false;
}

void TruckTrigerAnimation::whileFunc() { start_routine(CountThreeTwoOne()); }

engine::Routine TruckTrigerAnimation::CountThreeTwoOne() {
    auto show = [this](const char* digits) {
        // The label is looked up for each digit, so a missing one skips the text but not the
        // waits.
        if (engine::Text* label = Counter.get()) label->text = digits;
    };
    show("3");
    co_await engine::wait_seconds(1.0);
    show("2");
    co_await engine::wait_seconds(1.0);
    show("1");
}

SKYRUN_COMPONENT(TruckTrigerAnimation) {
    t.field("triggerType", &TruckTrigerAnimation::triggerType);
    t.field("Counter", &TruckTrigerAnimation::Counter);
    t.op("whileFunc", &TruckTrigerAnimation::whileFunc);
}
