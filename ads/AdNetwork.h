// The interstitial sources a placement can rotate through. Stored in scene data by name
// or as a plain number; a number outside the three is kept and logged as that number.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/registry.h"

enum class AdNetwork : std::int32_t {
    AdmobInterstitial = 0,
    VidoraInterstitial = 1,
    ApplovinInterstitial = 2,
};

SKYRUN_ENUM(AdNetwork, {"AdmobInterstitial", 0}, {"VidoraInterstitial", 1}, {"ApplovinInterstitial", 2})

// The network's name for the log ("AdmobInterstitial"), or its number when unnamed ("3").
inline std::string ad_network_name(AdNetwork n) { return engine::enum_name(n); }
