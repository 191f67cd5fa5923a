/*
 * Slides UI elements to new anchored positions over time. Adding a tween stores a record with an
 * absolute begin time; the late phase steps through the records, writes positions, and erases
 * those that are done or whose element is gone. Tweens on one element are not merged: they apply
 * in the order added, so the latest one running has the last word.
 */
#include "engine/fx/tween.h"

#include <algorithm>

#include "engine/ui/rect_transform.h"

namespace engine {

namespace {

// Frame times add up in binary fractions: 60 frames of 1/60 s can fall a hair short of
// one second. Anything this close counts as arrived, so a tween ends on its last frame.
constexpr double kTimeSlack = 1e-6;

}  // namespace

float ease(Ease curve, float t) {
    t = clamp01(t);
    switch (curve) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2 - t);
        case Ease::InOutQuad: {
            if (t < 0.5f) return 2 * t * t;
            // The halves meet at 0.5, where both formulas give 0.5; at 0.75, u is 0.5 and the
            // result 0.875.
            const float u = -2 * t + 2;
            return 1 - u * u / 2;
        }
    }
    return t;
}

TweenId Tweens::add(RectTransform& rect, bool x_only, vec2 to, double seconds, const TweenOptions& options) {
    Tween tw;
    tw.id = next_id_++;
    tw.rect = &rect;
    tw.x_only = x_only;
    tw.to = to;
    // Negative delays and durations count as zero. Even then the element does not move until the
    // next late phase.
    tw.begins_at = time().now + std::max(0.0, options.delay);
    tw.seconds = std::max(0.0, seconds);
    tw.ease = options.ease;
    tweens_.push_back(tw);
    return tw.id;
}

TweenId Tweens::move_x(RectTransform& rect, float to_x, double seconds, TweenOptions options) {
    // The 0 for y is never applied, because x_only keeps the late phase from writing it.
    return add(rect, true, vec2(to_x, 0), seconds, options);
}

TweenId Tweens::move(RectTransform& rect, vec2 to, double seconds, TweenOptions options) {
    return add(rect, false, to, seconds, options);
}

int Tweens::cancel(const RectTransform& rect) {
    const auto before = tweens_.size();
    // Only the record goes: the element stays where the last step left it, with no jump to the
    // end.
    std::erase_if(tweens_, [&rect](const Tween& tw) { return tw.rect.get() == &rect; });
    return static_cast<int>(before - tweens_.size());
}

bool Tweens::cancel(TweenId id) {
    return std::erase_if(tweens_, [id](const Tween& tw) { return tw.id == id; }) > 0;
}

bool Tweens::is_tweening(const RectTransform& rect) const {
    return std::any_of(tweens_.begin(), tweens_.end(), [&rect](const Tween& tw) { return tw.rect.get() == &rect; });
}

void Tweens::late_phase() {
    const double now = time().now;
    for (Tween& tw : tweens_) {
        RectTransform* rect = tw.rect.get();
        if (!rect || now + kTimeSlack < tw.begins_at) continue;
        if (!tw.begun) {
            // The start is wherever the element stands when the delay is over.
            tw.from = rect->anchored_position;
            tw.begun = true;
        }
        const double elapsed = now - tw.begins_at;
        // A zero duration is done on its first step, so the division below is not reached with
        // zero.
        const bool done = elapsed + kTimeSlack >= tw.seconds;
        const float k = done ? 1.0f : ease(tw.ease, static_cast<float>(elapsed / tw.seconds));
        // The last step writes the target itself, so no rounding is left in the final position.
        const vec2 at = done ? tw.to : tw.from + (tw.to - tw.from) * k;
        rect->anchored_position.x = at.x;
        // A horizontal tween leaves y alone, so other code can move it meanwhile.
        if (!tw.x_only) rect->anchored_position.y = at.y;
        tw.finished = done;
    }
    // Erasing waits until the loop is over, since removing records inside it would invalidate the
    // iteration.
    std::erase_if(tweens_, [](const Tween& tw) { return !tw.rect || tw.finished; });
}

}  // namespace engine
