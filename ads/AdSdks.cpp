#include "ads/AdSdks.h"

#include <optional>

#include "ads/HouseAdLayout.h"
#include "ads/HouseAds.h"
#include "engine/ui/ui_focus.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_pointer.h"

namespace ads {

namespace {
std::optional<AdSdks>& slot() {
    static std::optional<AdSdks> s;
    return s;
}

// A house advert on screen takes every key; Esc presses its close, which only works once the
// close is enabled.
const bool kAdvertTakesKeys = [] {
    engine::set_key_overlay({[] {
                                 const HouseAds* h = house_ads();
                                 return h && h->overlay() != HouseAdKind::None;
                             },
                             [] {
                                 if (HouseAds* h = house_ads()) h->press_close();
                             }});
    return true;
}();

// And every pointer: a press on its close button presses close.
const bool kAdvertTakesPointers = [] {
    engine::set_pointer_overlay(house_ad_pointer_down);
    return true;
}();

// Every canvas keeps clear of the banner strip while it is up, in every binary, so a headless
// run lays out (and focuses, and reports) what the window shows.
const bool kUiKeepsClearOfTheBanner = [] {
    engine::set_ui_safe_insets([] {
        const HouseAds* h = house_ads();
        return engine::UiInsets{h && h->banner_visible() ? kHouseBannerHeight : 0.0f};
    });
    return true;
}();
}  // namespace

AdSdks& AdSdks::get(const HouseAdSettings& settings) {
    auto& s = slot();
    if (!s) s = make_house_sdks(std::make_shared<HouseAds>(settings));
    return *s;
}

void AdSdks::install(AdSdks sdks) {
    // A set with gaps is completed with house adverts rather than left to crash later.
    if (!sdks.admob || !sdks.vidora || !sdks.applovin || !sdks.startapp) {
        AdSdks house = make_house_sdks(std::make_shared<HouseAds>(HouseAdSettings{}));
        if (!sdks.admob) sdks.admob = house.admob;
        if (!sdks.vidora) sdks.vidora = house.vidora;
        if (!sdks.applovin) sdks.applovin = house.applovin;
        if (!sdks.startapp) sdks.startapp = house.startapp;
        if (!sdks.house) sdks.house = house.house;
    }
    slot() = std::move(sdks);
}

void AdSdks::reset() { slot().reset(); }

AdSdks* AdSdks::current() { return slot() ? &*slot() : nullptr; }

HouseAds* house_ads() {
    AdSdks* s = AdSdks::current();
    return s ? s->house.get() : nullptr;
}

}  // namespace ads
