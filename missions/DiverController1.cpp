/*
 * Steers the diver from the input axes and reacts to what it touches: a ring adds to the count and
 * its label, a balloon fails the level and removes the diver. GameManager is told of both events.
 */
#include "missions/DiverController1.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/text.h"
#include "missions/GoalSteps.h"
#include "progress/GameManager.h"
#include "progress/SceneSteps.h"

void DiverController1::on_start() {
    rb = get_component<engine::Rigidbody>();
    // Writes the starting count to the label, so it is right before the first ring.
    SetRingCount();
    HideObject(AUDIOLISTENER);
}

// Once per drawn frame, not per physics step: the push follows the frame rate.
void DiverController1::on_frame() {
    const float h = engine::engine().input().axis("Horizontal");
    const float v = engine::engine().input().axis("Vertical");
    if (h == 0 && v == 0) return;
    // The push has no vertical part and is not normalised: h = 1 and v = 1 give a force of about
    // 1.41 times `speed`.
    if (engine::Rigidbody* body = rb.get()) body->add_force(engine::vec3(h, 0, v) * speed);
}

void DiverController1::on_trigger_enter(engine::Collider& other) {
    const std::string& tag = TagOf(other);
    if (tag == "Ring") {
        ++RingCount;
        GameManager::RingPassed(ObjectOf(other));
        engine::log("Rings=" + std::to_string(RingCount));
        SetRingCount();
    }
    if (tag == "Balloon") {
        // The cause is recorded first, so it is already in place when FailLevel runs.
        GameManager::FailBecause(LossCause::HitABalloon);
        FailLevel();
        start_routine(RemoveMe());
    }
}

void DiverController1::SetRingCount() {
    if (engine::Text* label = RingCounter.get()) label->text = std::to_string(RingCount);
}

engine::Routine DiverController1::RemoveMe() {
    // Hidden since on_start, this object is switched on before the diver is destroyed half a
    // second later.
    ShowObject(AUDIOLISTENER);
    co_await engine::wait_seconds(0.5);
    engine::destroy(game_object());
}

SKYRUN_COMPONENT(DiverController1) {
    t.field("RingCounter", &DiverController1::RingCounter);
    t.field("rb", &DiverController1::rb);
    t.field("RingCount", &DiverController1::RingCount);
    t.field("speed", &DiverController1::speed);
    t.field("AUDIOLISTENER", &DiverController1::AUDIOLISTENER);
    t.op("SetRingCount", &DiverController1::SetRingCount);
}
