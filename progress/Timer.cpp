/*
 * Drives a label from a routine that wakes once a second, lowers the shared timer field and ends
 * by itself.
 */
#include "progress/Timer.h"

#include <string>

#include "engine/core/registry.h"
#include "engine/ui/text.h"

engine::Ref<Timer> Timer::instance;
int Timer::a = 0;

void Timer::on_create() { instance = this; }

void Timer::on_start() {
    start_routine(timeCount());
    // Setting the value after starting the routine is in time, because timeCount first uses timer
    // after its one-second wait.
    timer = timeToStore;
    if (engine::Text* label = timeText.get()) label->text = std::to_string(timeToStore);
}

void Timer::timerFunction() { start_routine(timeCount()); }

engine::Routine Timer::timeCount() {
    for (;;) {
        StopCounter = true;
        co_await engine::wait_seconds(1.0);
        if (engine::Text* label = timeText.get()) label->text = std::to_string(timer);
        --timer;
        // The value 0 is still shown; a single count ends with timer at -1.
        if (timer < 0) break;
    }
}

SKYRUN_COMPONENT(Timer) {
    t.field("timer", &Timer::timer);
    t.field("timeToStore", &Timer::timeToStore);
    t.field("timeText", &Timer::timeText);
    t.field("StopCounter", &Timer::StopCounter);
    t.op("timerFunction", &Timer::timerFunction);
}
