// BarKeys: two virtual buttons that move the Scrollbar (or Slider) on the same object, so
// the keyboard and a pad's triggers move exactly what the on-screen lever moves: the
// aeroplane's throttle lever goes up on Space and down on C.
//
//   increase / decrease       virtual button names ("Space", "C"); "" for none
//   full_range_seconds        held, a button takes the bar from one end to the other in this
//                             much game time; let go, the bar stays where it is
// The value is set through the bar's setter, so its change event fires as for a drag. A bar
// that does not take input (interactable off, hidden) is not moved.
#pragma once

#include <string>

#include "engine/core/component.h"

namespace engine {

class BarKeys : public Component {
public:
    std::string increase = "Space";
    std::string decrease = "C";
    float full_range_seconds = 2;

    void on_frame() override;
};

}  // namespace engine
