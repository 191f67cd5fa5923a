// Slider: a value between min_value and max_value that the player drags.
//
//   value()                       always within min..max (also after the range changes)
//   set_value(v)                  clamps; fires on_value_changed when the value changed
//   set_value_without_notify(v)   clamps, fires nothing (scene loading, resets)
//   normalized_value()            0..1 along the bar, for the renderer
//   interactable                  false: the player cannot drag it (scripts still can)
//   accepts_input()               interactable, enabled, active, not blocked by a group
#pragma once

#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace engine {

class Slider : public Component {
public:
    float min_value = 0, max_value = 1;
    bool interactable = true;
    Event on_value_changed;

    float value() const;
    void set_value(float v);
    void set_value_without_notify(float v);
    float normalized_value() const;
    bool accepts_input() const;

private:
    float clamp(float v) const;
    float value_ = 0;
};

}  // namespace engine
