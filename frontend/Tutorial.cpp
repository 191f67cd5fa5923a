/*
 * Runs the tutorial as a small state machine on `count`. Each public step funnels into Step, which
 * hides its message, moves the count on and starts a routine; after a pause that routine shows the
 * next message or reports the goal.
 */
#include "frontend/Tutorial.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "progress/MissionAI.h"
#include "progress/Preferences.h"

SKYRUN_COMPONENT(Tutorial) {
    t.field("tutorials", &Tutorial::tutorials);
    t.field("count", &Tutorial::count);
    t.op("CharacterMove", &Tutorial::CharacterMove);
    t.op("CharacterRotate", &Tutorial::CharacterRotate);
    t.op("PickUpCar", &Tutorial::PickUpCar);
    t.op("GunAimSet", &Tutorial::GunAimSet);
    t.op("ShootFire", &Tutorial::ShootFire);
    t.op("PlayerHealth", &Tutorial::PlayerHealth);
    t.op("MissionHelp", &Tutorial::MissionHelp);
    t.op("MissionKey", &Tutorial::MissionKey);
    t.op("Radar", &Tutorial::Radar);
}

namespace {
constexpr int kMessages = 9;
}

void Tutorial::on_start() {
    count = 0;
    Show(0, true);
}

void Tutorial::Show(int index, bool on) {
    // An index past the list is ignored, so a scene with fewer messages still counts through the
    // steps.
    if (index < 0 || static_cast<size_t>(index) >= tutorials.size()) return;
    if (engine::GameObject* message = tutorials[static_cast<size_t>(index)].get()) message->set_active(on);
}

void Tutorial::Step(int k) {
    if (Preferences::Instance()->Level() != 1 || count != k) return;
    Show(k, false);
    // The count moves before the pause, so repeating a step has no effect: after CharacterMove it
    // is 1, and another Step(0) returns at the guard.
    count = k + 1;
    start_routine(WaitNextMessage(1));
}

engine::Routine Tutorial::WaitNextMessage(int seconds) {
    co_await engine::wait_seconds(seconds);
    // Radar is step 8 and leaves count at 9, which has no message to show; this is the end of the
    // sequence.
    if (count == kMessages) {
        if (MissionAI* goal = engine::find_first<MissionAI>()) goal->MissionDone();
    } else {
        Show(count, true);
    }
}

void Tutorial::CharacterMove() {
    engine::log("First Click" + std::to_string(Preferences::Instance()->Level()));
    Step(0);
}
void Tutorial::CharacterRotate() { Step(1); }
void Tutorial::PickUpCar() { Step(2); }
void Tutorial::GunAimSet() { Step(3); }
void Tutorial::ShootFire() { Step(4); }
void Tutorial::PlayerHealth() { Step(5); }
void Tutorial::MissionHelp() { Step(6); }
void Tutorial::MissionKey() { Step(7); }
void Tutorial::Radar() { Step(8); }
