/*
 * Keeps a value clamped to 0..1 and fires the change event only when the stored value differs.
 */
#include "engine/ui/scrollbar.h"

#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_math.h"

namespace engine {

SKYRUN_COMPONENT(Scrollbar) {
    t.field("size", &Scrollbar::size);
    t.field("interactable", &Scrollbar::interactable);
    t.field("on_value_changed", &Scrollbar::on_value_changed);
    // Uses the silent setter, so loading a scene fires no change event.
    t.field_fn("value", [](Scrollbar& s, const json& v, LoadContext& ctx) {
        float raw = 0;
        Codec<float>::read(v, raw, ctx);
        s.set_value_without_notify(raw);
    });
}

void Scrollbar::set_value(float v) {
    const float before = value_;
    value_ = clamp_to_range(v, 0, 1);
    // Compared after clamping, so setting 1.2 on a full bar fires nothing; value_ is already
    // stored, so listeners read the new value.
    if (value_ != before) on_value_changed.fire();
}

void Scrollbar::set_value_without_notify(float v) { value_ = clamp_to_range(v, 0, 1); }

bool Scrollbar::accepts_input() const { return widget_accepts_input(*this, interactable); }

}  // namespace engine
