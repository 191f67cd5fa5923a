// FocusGroup: a panel that keys and a game controller can work (a menu, a dialog, an end
// panel, a tip). The topmost active group on screen has a focused widget; arrows, Tab and the
// d-pad move it, Enter or pad A presses it, Esc or pad B presses `back` (see ui_focus.h).
//
//   first           the widget (object) focused when the group comes up: the first of these that
//                   takes input (a list, so "Next, else Restart" or "the highest unlocked
//                   level" is scene data); none: the group's first widget in scene order
//   back            pressed by Esc / pad B; none: Esc does nothing here
//   modal           true: the group takes the arrows, Tab, Enter and Esc while it is up, so
//                   they move nothing else. false (a tip shown during play): only Enter
//                   presses its button; the arrows keep flying
//   space_presses   Space presses the focused widget too (the front-end screens; never in
//                   play, where Space is a control)
//
// The group's widgets are the Buttons and Sliders under its object, except those under a
// FocusGroup of their own.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {

class Button;
class GameObject;

class FocusGroup : public Component {
public:
    std::vector<Ref<GameObject>> first;   // objects carrying a Button or Slider
    Ref<Button> back;
    bool modal = true;
    bool space_presses = false;
};

}  // namespace engine
