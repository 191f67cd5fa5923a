// Scrollbar: a value 0..1 with a handle of `size` (a share of the bar); the game's
// throttle control.
//
//   value()                       0..1
//   set_value(v)                  clamps; fires on_value_changed when the value changed
//   set_value_without_notify(v)   clamps, fires nothing
//   size                          handle length as a share of the bar, 0..1, for drawing
//   interactable                  false: the player cannot drag it (scripts still can)
//   accepts_input()               interactable, enabled, active, not blocked by a group
#pragma once

#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace engine {

class Scrollbar : public Component {
public:
    float size = 0.2f;
    bool interactable = true;
    Event on_value_changed;

    float value() const { return value_; }
    void set_value(float v);
    void set_value_without_notify(float v);
    bool accepts_input() const;

private:
    float value_ = 0;
};

}  // namespace engine
