/*
 * Runs the opening of level 1 along three paths that start together: a delayed countdown, a timed
 * routine for the instructions, and a check of the throttle on each frame. The routine and the
 * frame check both switch ThrottleUpInstruction, so a change to one must allow for the other.
 */
#include "missions/level_1/Level1.h"

#include "engine/core/registry.h"
#include "engine/ui/scrollbar.h"
#include "missions/GoalSteps.h"
#include "progress/SceneSteps.h"

namespace Level_1 {

engine::Ref<Level1> Level1::instance;

void Level1::on_create() { instance = this; }

void Level1::on_start() {
    ShowObject(ThrottleUpInstruction);
    HideObject(ThrottleDownInstruction);
    HideObject(JoystickUpInstruction);
    start_routine(InstructionsGenerate());
    invoke(1.0, &Level1::LateStart);
}

void Level1::LateStart() { StartLevelCountdown(200); }

engine::Routine Level1::InstructionsGenerate() {
    co_await engine::wait_seconds(2.0);
    ShowObject(ThrottleUpInstruction);
    co_await engine::wait_seconds(8.0);
    // The waits add up: the joystick hint appears at 2 + 8 = 10 s and goes at 20 s.
    ShowObject(JoystickUpInstruction);
    co_await engine::wait_seconds(10.0);
    HideObject(JoystickUpInstruction);
}

void Level1::on_frame() {
    if (instCount > 1) return;
    const engine::Scrollbar* throttle = abc.get();
    if (!throttle) return;
    if (throttle->value() > 0.5f) {
        HideObject(ThrottleUpInstruction);
        ShowObject(ThrottleDownInstruction);
    }
    // Exactly 0.5 changes nothing. Two frames below it, not necessarily in a row, take instCount
    // from 0 to 2 and end the watch.
    if (throttle->value() < 0.5f) {
        HideObject(ThrottleDownInstruction);
        ++instCount;
    }
}

}  // namespace Level_1

SKYRUN_COMPONENT(Level_1::Level1) {
    t.field("ThrottleUpInstruction", &Level_1::Level1::ThrottleUpInstruction);
    t.field("ThrottleDownInstruction", &Level_1::Level1::ThrottleDownInstruction);
    t.field("JoystickUpInstruction", &Level_1::Level1::JoystickUpInstruction);
    t.field("instCount", &Level_1::Level1::instCount);
    t.field("abc", &Level_1::Level1::abc);
    t.op("LateStart", &Level_1::Level1::LateStart);
}
