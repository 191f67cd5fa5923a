// The flight keys the control panel reports as held; each value is the key's index in the
// panel's key list.
#pragma once

#include "engine/core/registry.h"

enum class PressedKeyCode {
    SpeedUpPressed = 0,
    SpeedDownPressed = 1,
    ForwardPressed = 2,
    BackPressed = 3,
    LeftPressed = 4,
    RightPressed = 5,
    TurnLeftPressed = 6,
    TurnRightPressed = 7,
};

SKYRUN_ENUM(PressedKeyCode, {"SpeedUpPressed", 0}, {"SpeedDownPressed", 1}, {"ForwardPressed", 2},
            {"BackPressed", 3}, {"LeftPressed", 4}, {"RightPressed", 5}, {"TurnLeftPressed", 6},
            {"TurnRightPressed", 7})
