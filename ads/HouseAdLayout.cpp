/*
 * Works out the advert rectangles from the window size and the overlay at the front of HouseAds,
 * and turns presses into close requests. Nothing is cached, so callers must pass the same window
 * size for drawing and for hit testing.
 */
#include "ads/HouseAdLayout.h"

#include <algorithm>
#include <cmath>

#include "ads/AdSdks.h"
#include "ads/HouseAds.h"
#include "engine/input/player_devices.h"

namespace ads {

using engine::UiRect;
using engine::vec2;

float house_ad_scale(vec2 window) { return engine::canvas_scale({1280, 720}, window); }

UiRect house_ad_card(vec2 window) {
    const float s = house_ad_scale(window);
    // The limit works per axis: at scale 1 a 1280x720 window gets the full 900x560 card, from
    // (190, 80) to (1090, 640).
    const vec2 size = glm::min(vec2(900, 560) * s, window * 0.92f);
    UiRect r;
    r.min = (window - size) * 0.5f;
    r.max = r.min + size;
    return r;
}

UiRect house_ad_close(vec2 window) {
    const float s = house_ad_scale(window);
    const HouseAds* h = house_ads();
    // Wide enough for "Close (Esc)"; the same size while it counts down, so nothing jumps.
    const vec2 size = vec2(200, 60) * s;
    UiRect r;
    if (h && h->overlay() == HouseAdKind::Interstitial) {
        const UiRect card = house_ad_card(window);
        r.min = {card.max.x - size.x - 16 * s, card.min.y + 16 * s};
    } else {
        r.min = {window.x - size.x - 24 * s, 24 * s};
    }
    r.max = r.min + size;
    return r;
}

std::string house_ad_close_label() {
    const HouseAds* h = house_ads();
    if (!h || h->overlay() == HouseAdKind::None) return {};
    // Rounds up, so 1.2 s left reads "2". The tiny subtraction stops a residue just above 1 from
    // reading "2", and the floor of 1 avoids "0" while close is still disabled.
    if (!h->close_enabled()) return std::to_string(std::max(1, static_cast<int>(std::ceil(h->seconds_left() - 1e-9))));
    const bool pad = engine::Engine::exists() && engine::player_devices().prompts_for_pad();
    return pad ? "Close (B)" : "Close (Esc)";
}

bool house_ad_pointer_down(vec2 p, vec2 window) {
    HouseAds* h = house_ads();
    if (!h || h->overlay() == HouseAdKind::None) return false;
    // The close button's hit area is a little larger than its picture, as on a phone.
    UiRect r = house_ad_close(window);
    const float pad = 10 * house_ad_scale(window);
    r.min -= vec2(pad);
    r.max += vec2(pad);
    // press_close makes its own check, so a press during the countdown is swallowed without
    // closing.
    if (r.contains(p)) h->press_close();
    return true;
}

}  // namespace ads
