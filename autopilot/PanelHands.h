// PanelHands: the autopilot's way with what comes up on the screen, as a player deals with
// it: a full-screen advert is closed with Esc once it may close; a panel with a button to
// press (the briefing's Start, a tip's OK, the end panels' Next or Restart, the pause panel's
// Resume) gets Enter on the button the keyboard focus is on, after a moment to read it; a
// panel whose focus is on no button (a settings screen) is backed out of. The consent screen
// is the player's to answer, never the autopilot's.
//
//   look()        one look, at most every 0.1 s of run time (at once: now); true while something is up that
//                 stops play (an advert, a modal panel): the driving waits meanwhile. Each
//                 press is logged ("autopilot: presses btnClose")
//   reset()       a new play: nothing seen yet
#pragma once

#include <string>

#include "engine/core/ref.h"

namespace engine {
class FocusGroup;
}

class PanelHands {
public:
    bool look(bool at_once = false);
    void reset();

private:
    double next_look_ = 0;
    double next_press_ = 0;
    bool blocking_ = false;
    engine::Ref<engine::FocusGroup> seen_;
    double seen_since_ = 0;
};
