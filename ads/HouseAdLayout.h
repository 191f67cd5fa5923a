// Where the house adverts sit on screen, in window pixels (top-left origin): what the window
// draws and what a press hits, the same in a window and in a headless replay.
//
//   house_ad_card(window)          the interstitial's card
//   house_ad_close(window)         the close button of the advert on screen
//   house_ad_close_label()         what that button reads: the seconds until it may close,
//                                  then "Close (Esc)", or "Close (B)" when the player is on a
//                                  pad (PlayerDevices::prompts_for_pad); "" with none up
//   house_ad_pointer_down(p, w)    a press at p: true when an advert is up (it takes every
//                                  press); a press on its close button presses close
#pragma once

#include <string>

#include "engine/core/math.h"
#include "engine/ui/ui_layout.h"

namespace ads {

float house_ad_scale(engine::vec2 window);
engine::UiRect house_ad_card(engine::vec2 window);
engine::UiRect house_ad_close(engine::vec2 window);
std::string house_ad_close_label();
bool house_ad_pointer_down(engine::vec2 p, engine::vec2 window);

}  // namespace ads
