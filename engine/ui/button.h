// Button: click, press and release events, bound in the scene or added in code.
//
//   interactable        false: the button ignores the player (a locked level)
//   accepts_input()     interactable, enabled, its object active in the hierarchy, and no
//                       enabled CanvasGroup on it or above it with interactable == false
//   click()             fires on_click only (what the headless runner and tests do)
//   press() / release() fire on_press / on_release; a pointer's full click is
//                       press(), release(), click()
// Each returns whether its event fired; a button that does not accept input does nothing.
#pragma once

#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace engine {

class Button : public Component {
public:
    bool interactable = true;
    Event on_click, on_press, on_release;

    bool accepts_input() const;
    bool click();
    bool press();
    bool release();
};

}  // namespace engine
