// KeyShortcut: keys that press the Button on the same object, as a click would (Esc or P on
// the pause button, F1 on the briefing button). A shortcut works while its button takes
// input and no modal FocusGroup other than its own is up (ui_focus.h). A game controller's
// Start and B count as Escape here, its A as Return.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/input/input.h"

namespace engine {

class KeyShortcut : public Component {
public:
    std::vector<KeyCode> keys;

    bool answers(KeyCode k) const;
};

}  // namespace engine
