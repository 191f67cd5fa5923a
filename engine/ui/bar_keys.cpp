/*
 * Turns two held virtual buttons into a small step each frame and adds it to the Scrollbar, or
 * else the Slider, on the same object.
 */
#include "engine/ui/bar_keys.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/slider.h"

namespace engine {

SKYRUN_COMPONENT(BarKeys) {
    t.field("increase", &BarKeys::increase);
    t.field("decrease", &BarKeys::decrease);
    t.field("full_range_seconds", &BarKeys::full_range_seconds);
}

void BarKeys::on_frame() {
    const Input& in = engine().input();
    const int dir = (!increase.empty() && in.button(increase) ? 1 : 0) - (!decrease.empty() && in.button(decrease) ? 1 : 0);
    const float dt = static_cast<float>(time().delta);
    // Both buttons held cancel out; the negated tests also turn away NaN and keep zero out of the
    // division.
    if (dir == 0 || !(dt > 0) || !(full_range_seconds > 0)) return;
    // With full_range_seconds 2 and a 0.02 s frame the share is 0.01; a slider from 0 to 50 then
    // moves by 0.5.
    const float share = dir * dt / full_range_seconds;
    if (auto* bar = get_component<Scrollbar>()) {
        if (bar->accepts_input()) bar->set_value(bar->value() + share);
    } else if (auto* s = get_component<Slider>()) {
        if (s->accepts_input()) s->set_value(s->value() + share * (s->max_value - s->min_value));
    }
}

}  // namespace engine
