// The house adverts drawn over the game: the full-screen interstitial, rewarded video and
// splash, and the banner strip at the top. They sit above every canvas and, while a
// full-screen one is up, take every pointer; its close button closes it once enabled.
#pragma once

#include "ads/HouseAds.h"
#include "engine/core/math.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/rect_transform.h"

struct ImDrawList;

namespace engine::render {

class Fonts;

// The banner strip's height on the 1280x720 reference; it scales with the window.
inline constexpr float kBannerHeight = ads::kHouseBannerHeight;

// Whether a full-screen house advert is up.
bool ad_overlay_up();
// The close button of the advert on screen, in window pixels (top-left origin).
UiRect ad_close_rect(vec2 window);

void paint_ad_overlay(ImDrawList* dl, const Fonts& fonts, vec2 window, double now);

}  // namespace engine::render
