// LeaveConfirm: the pause panel's question before leaving a level for the menu, since the
// play so far is lost. The panel's Menu button asks; Yes goes to the menu as Menu did, No
// (and Esc, the question's back) stays paused. Closing the pause panel takes the question
// away with it.
//
//   panel   the question ("Leave the level? Your progress in this level is lost." Yes / No),
//           hidden until asked
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

class LeaveConfirm : public engine::Component {
public:
    engine::Ref<engine::GameObject> panel;

    void Ask();
    void Yes();
    void No();

    void on_disable() override;
};
