/*
 * Compares the shared aeroplane score with the value of the frame before and turns a rise into a
 * label that fades. shownAt carries the state: negative means hidden, otherwise it is the time of
 * the latest gain.
 */
#include "progress/ScoreFlash.h"

#include <algorithm>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/ui/text.h"
#include "progress/SceneSteps.h"
#include "vehicles/AeroplaneController.h"

SKYRUN_COMPONENT(ScoreFlash) {
    t.field("box", &ScoreFlash::box);
    t.field("label", &ScoreFlash::label);
    t.field("seconds", &ScoreFlash::seconds);
    t.field("fade", &ScoreFlash::fade);
}

void ScoreFlash::on_start() {
    // The score runs on from earlier levels: only what this play adds flashes.
    seen = AeroplaneController::points;
    if (engine::Text* t = label.get()) alpha = t->color.w;
    HideObject(box);
}

void ScoreFlash::on_frame() {
    const double now = engine::time().now;
    const int points = AeroplaneController::points;
    if (points > seen) {
        // While +10 is still up, another 10 points give 20 and restart the time; once hidden, the
        // sum starts afresh.
        gained = shownAt >= 0 ? gained + (points - seen) : points - seen;
        shownAt = now;
        ShowObject(box);
    }
    // Follows a falling score too, so the next rise is measured from the lower value.
    seen = points;
    if (shownAt < 0) return;
    const double age = now - shownAt;
    if (age >= seconds) {
        HideObject(box);
        shownAt = -1;
        return;
    }
    if (engine::Text* t = label.get()) {
        t->text = "+" + std::to_string(gained);
        const double left = seconds - age;
        // With seconds 1 and fade 0.3, an age of 0.85 leaves 0.15, half the label's own opacity. A
        // fade of 0 skips the division.
        t->color.w = alpha * static_cast<float>(fade > 0 ? std::clamp(left / fade, 0.0, 1.0) : 1.0);
    }
}
