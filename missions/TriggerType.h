// TriggerType: which end of the truck a TruckTrigerAnimation volume sits at.
#pragma once

#include <cstdint>

#include "engine/core/registry.h"

enum class TriggerType : int32_t {
    Front = 0,
    Back = 1,
};

SKYRUN_ENUM(TriggerType, {"Front", 0}, {"Back", 1})
