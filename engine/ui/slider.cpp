#include "engine/ui/slider.h"

#include <algorithm>

#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_math.h"

namespace engine {

SKYRUN_COMPONENT(Slider) {
    t.field("min_value", &Slider::min_value);
    t.field("max_value", &Slider::max_value);
    t.field("interactable", &Slider::interactable);
    t.field("on_value_changed", &Slider::on_value_changed);
    t.field_fn("value", [](Slider& s, const json& v, LoadContext& ctx) {
        float raw = 0;
        Codec<float>::read(v, raw, ctx);
        // Whatever order the range is read in, value() clamps to the range it finds.
        s.set_value_without_notify(raw);
    });
}

float Slider::clamp(float v) const {
    // A range authored upside down still keeps the value between its two ends.
    return clamp_to_range(v, std::min(min_value, max_value), std::max(min_value, max_value));
}

float Slider::value() const { return clamp(value_); }

void Slider::set_value(float v) {
    const float before = value();
    value_ = clamp(v);
    if (value_ != before) on_value_changed.fire();
}

void Slider::set_value_without_notify(float v) { value_ = clamp(v); }

float Slider::normalized_value() const {
    if (max_value == min_value) return 0;
    return clamp_to_range((value() - min_value) / (max_value - min_value), 0, 1);
}

bool Slider::accepts_input() const { return widget_accepts_input(*this, interactable); }

}  // namespace engine
