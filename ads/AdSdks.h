// Which implementation of the four ad SDKs this run uses.
//
//   AdSdks::install(s)          tests: the scripted doubles (ScriptedAds::sdks()); a member
//                               left null is filled with a house-ad SDK
//   AdSdks::reset()             back to the default
//   AdSdks::get(settings)       the facade, at initialisation: the installed set, or the
//                               desktop house ads built from the facade's settings
//   AdSdks::current()           the set in use, or null before the first get/install
//   house_ads()                 the house-ad state on screen, or null when not in use
//
// Process-wide, main thread only.
#pragma once

#include <memory>

#include "ads/AdmobSdk.h"
#include "ads/ApplovinSdk.h"
#include "ads/StartAppSdk.h"
#include "ads/VidoraSdk.h"

namespace ads {

class HouseAds;

struct HouseAdSettings {
    double fill_rate = 1.0;  // chance 0..1 that a request gets an advert
    double latency = 1.0;    // seconds of unscaled time from request to ready (or no fill)
    unsigned seed = 1;       // the fill draws are deterministic for a given seed
    // Interstitials of every network share one frequency cap, on the play clock (see HouseAds):
    double interstitial_cooldown = 180;    // seconds after an interstitial shows before the next is ready
    double interstitial_start_delay = 60;  // seconds after start-up before the first is ready
};

struct AdSdks {
    std::shared_ptr<AdmobSdk> admob;
    std::shared_ptr<VidoraSdk> vidora;
    std::shared_ptr<ApplovinSdk> applovin;
    std::shared_ptr<StartAppSdk> startapp;
    std::shared_ptr<HouseAds> house;  // set when these are the house ads

    static AdSdks& get(const HouseAdSettings& settings);
    static void install(AdSdks sdks);
    static void reset();
    static AdSdks* current();
};

HouseAds* house_ads();

}  // namespace ads
