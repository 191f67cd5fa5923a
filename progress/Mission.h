// Mission: the kind of goal a MissionAI counter serves.
#pragma once

#include <cstdint>

#include "engine/core/registry.h"

enum class Mission : int32_t {
    Mission1 = 0,
    Mission2 = 1,
    Mission3 = 2,
    Mission4 = 3,
    Mission5 = 4,
    Mission6 = 5,
    Mission7 = 6,
    Mission8 = 7,
};

SKYRUN_ENUM(Mission, {"Mission1", 0}, {"Mission2", 1}, {"Mission3", 2}, {"Mission4", 3},
            {"Mission5", 4}, {"Mission6", 5}, {"Mission7", 6}, {"Mission8", 7})
