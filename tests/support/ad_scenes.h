// The game's own scenes with the house adverts' interstitial cap changed, for runs whose point
// is an advert that shows at once (the shipped scenes hold the first one back a minute).
#pragma once

#include <string>

namespace skyrun_test {

// Copies the game's scenes folder into `dir`/scenes with the ad facade's
// houseAdInterstitialStartDelay and houseAdInterstitialCooldown set as given; returns the
// folder to pass as --scenes. The copy goes with `dir`.
std::string ad_scenes_with_cap(const std::string& dir, double start_delay = 0, double cooldown = 0);

}  // namespace skyrun_test
