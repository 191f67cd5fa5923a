/*
 * Computes house advert rectangles from the window size alone, plus the kind of advert on screen
 * for the close button. The press test reuses the drawn close rectangle, so picture and hit area
 * move together.
 */
#include "ads/HouseAdLayout.h"

#include "ads/AdSdks.h"
#include "ads/HouseAds.h"

namespace ads {

using engine::UiRect;
using engine::vec2;

float house_ad_scale(vec2 window) { return engine::canvas_scale({1280, 720}, window); }

UiRect house_ad_card(vec2 window) {
    const float s = house_ad_scale(window);
    // The cap matters in small windows: at scale 1, a window 900 wide limits the card to 828.
    const vec2 size = glm::min(vec2(900, 560) * s, window * 0.92f);
    UiRect r;
    r.min = (window - size) * 0.5f;
    r.max = r.min + size;
    return r;
}

UiRect house_ad_close(vec2 window) {
    const float s = house_ad_scale(window);
    const HouseAds* h = house_ads();
    const float side = 64 * s;
    UiRect r;
    if (h && h->overlay() == HouseAdKind::Interstitial) {
        const UiRect card = house_ad_card(window);
        // The button straddles the card's corner: at scale 1 it sticks out 19.2 pixels above and
        // to the right.
        r.min = {card.max.x - side * 0.7f, card.min.y - side * 0.3f};
    } else {
        r.min = {window.x - side - 24 * s, 24 * s};
    }
    r.max = r.min + vec2(side);
    return r;
}

bool house_ad_pointer_down(vec2 p, vec2 window) {
    HouseAds* h = house_ads();
    if (!h || h->overlay() == HouseAdKind::None) return false;
    // The close button's hit area is a little larger than its picture, as on a phone.
    UiRect r = house_ad_close(window);
    const float pad = 10 * house_ad_scale(window);
    r.min -= vec2(pad);
    r.max += vec2(pad);
    if (r.contains(p)) h->press_close();
    return true;
}

}  // namespace ads
