/*
 * Ends the level when the "Player" object arrives, along one of two paths picked by IsPlan. Each
 * path changes the scene at once and starts a routine, and both routines finish in CompleteLevel.
 */
#include "missions/DestinationEndPOint.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/ui/text.h"
#include "missions/GoalSteps.h"
#include "progress/SceneSteps.h"

void DestinationEndPOint::on_trigger_enter(engine::Collider& other) {
    if (TagOf(other) != "Player") return;
    engine::GameObject& arrived = ObjectOf(other);
    engine::log("player collides");
    RemoveMapMarker(game_object());
    if (!IsPlan) {
        LockBody(arrived);
        ShowObject(CounterImage);
        start_routine(Countdown(3));
    } else {
        // The object that entered and the `Player` reference are set separately, so both are
        // turned off.
        arrived.set_active(false);
        HideObject(Camera);
        HideObject(Player);
        ShowObject(animation);
        start_routine(CountdownForPlan());
    }
}

engine::Routine DestinationEndPOint::Countdown(int seconds) {
    // Each digit is followed by its own wait, so 3 gives three waits and 0 is never shown. Without
    // a label the timing stays the same.
    for (int count = seconds; count > 0; --count) {
        if (engine::Text* label = Counter.get()) label->text = std::to_string(count);
        co_await engine::wait_seconds(1.0);
    }
    CompleteLevel();
}

engine::Routine DestinationEndPOint::CountdownForPlan() {
    co_await engine::wait_seconds(1.5);
    CompleteLevel();
}

SKYRUN_COMPONENT(DestinationEndPOint) {
    t.field("Counter", &DestinationEndPOint::Counter);
    t.field("CounterImage", &DestinationEndPOint::CounterImage);
    t.field("IsPlan", &DestinationEndPOint::IsPlan);
    t.field("Camera", &DestinationEndPOint::Camera);
    t.field("Player", &DestinationEndPOint::Player);
    t.field("animation", &DestinationEndPOint::animation);
}
