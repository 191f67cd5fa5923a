/*
 * Paints the house adverts into a Dear ImGui draw list, afresh on each call, from the state behind
 * ads::house_ads(). Without that object nothing is drawn and ad_overlay_up() is false.
 * paint_ad_overlay works from back to front: banner strip, dimming layer, the full-screen advert's
 * own picture, then the close button. It reads the advert state without changing it, and movement
 * comes from the now argument alone. The card and close button rectangles come from the ads layout
 * functions, which also give the scale for pixel sizes.
 */
#include "engine/render/ad_overlay.h"

#include <imgui.h>

#include <cmath>
#include <string>

#include "ads/AdSdks.h"
#include "ads/HouseAdLayout.h"
#include "ads/HouseAds.h"
#include "engine/ui/ui_layout.h"
#include "engine/render/draw2d.h"

namespace engine::render {

namespace {

float ui_scale(vec2 window) { return ads::house_ad_scale(window); }
UiRect card_rect(vec2 window) { return ads::house_ad_card(window); }

// A stylised aeroplane, the house adverts' picture.
void plane_picture(ImDrawList* dl, ImVec2 c, float s, ImU32 col) {
    // The shape is placed around c in units of s: 1.4 to the left, 1.35 to the right, 0.9 up and
    // 0.7 down. In the banner, at scale 1, a unit of 22 around x = 60 covers about 29 to 90, clear
    // of the text starting at 110.
    dl->AddQuadFilled(ImVec2(c.x - s * 1.4f, c.y), ImVec2(c.x + s * 1.2f, c.y - s * 0.12f),
                      ImVec2(c.x + s * 1.35f, c.y + s * 0.05f), ImVec2(c.x - s * 1.3f, c.y + s * 0.16f), col);
    dl->AddTriangleFilled(ImVec2(c.x - s * 0.1f, c.y), ImVec2(c.x + s * 0.5f, c.y - s * 0.05f), ImVec2(c.x - s * 0.5f, c.y - s * 0.9f), col);
    dl->AddTriangleFilled(ImVec2(c.x - s * 0.1f, c.y + s * 0.08f), ImVec2(c.x + s * 0.5f, c.y + s * 0.05f), ImVec2(c.x - s * 0.3f, c.y + s * 0.7f), col);
    dl->AddTriangleFilled(ImVec2(c.x - s * 1.2f, c.y), ImVec2(c.x - s * 0.95f, c.y), ImVec2(c.x - s * 1.4f, c.y - s * 0.45f), col);
}

}  // namespace

bool ad_overlay_up() {
    const ads::HouseAds* h = ads::house_ads();
    // Only the full-screen kind is asked for; banner_visible() has no bearing on the result.
    return h && h->overlay() != ads::HouseAdKind::None;
}

// paint_ad_overlay draws its button from this same rectangle, so a hit test with the same window
// size matches the picture.
UiRect ad_close_rect(vec2 window) { return ads::house_ad_close(window); }

void paint_ad_overlay(ImDrawList* dl, const Fonts& fonts, vec2 window, double now) {
    const ads::HouseAds* h = ads::house_ads();
    if (!h) return;
    const float s = ui_scale(window);
    const ImU32 white = IM_COL32(255, 255, 255, 255);

    // Comes before the test for a full-screen advert, so the strip can show alone and otherwise
    // ends up beneath the dimming layer.
    if (h->banner_visible()) {
        const float bh = kBannerHeight * s;
        // ImGui takes the corner colours clockwise from the top left, so dark, light, light, dark
        // shades from left to right. The card and the splash pair them the other way, shading from
        // top to bottom.
        dl->AddRectFilledMultiColor(ImVec2(0, 0), ImVec2(window.x, bh), IM_COL32(20, 40, 90, 240), IM_COL32(40, 110, 200, 240),
                                    IM_COL32(40, 110, 200, 240), IM_COL32(20, 40, 90, 240));
        dl->AddLine(ImVec2(0, bh), ImVec2(window.x, bh), IM_COL32(255, 255, 255, 120), 2 * s);
        plane_picture(dl, ImVec2(60 * s, bh * 0.5f), 22 * s, white);
        // With wrapping off, a narrow window shrinks this text instead of breaking it into rows.
        draw_text_box(dl, fonts, "Skyrun Games  |  More flying and driving missions, free", 24 * s, ImVec2(110 * s, 0),
                      ImVec2(window.x - 90 * s, bh), HAlign::Left, white, false);
        dl->AddRectFilled(ImVec2(window.x - 70 * s, bh * 0.25f), ImVec2(window.x - 20 * s, bh * 0.75f), IM_COL32(255, 200, 40, 255), 4 * s);
        draw_text_box(dl, fonts, "AD", 18 * s, ImVec2(window.x - 70 * s, bh * 0.25f), ImVec2(window.x - 20 * s, bh * 0.75f),
                      HAlign::Center, IM_COL32(30, 30, 30, 255), false);
    }

    const ads::HouseAdKind kind = h->overlay();
    if (kind == ads::HouseAdKind::None) return;
    dl->AddRectFilled(ImVec2(0, 0), iv(window), IM_COL32(0, 0, 0, 200));
    const std::string network = h->overlay_network();

    if (kind == ads::HouseAdKind::Interstitial) {
        const UiRect card = card_rect(window);
        const ImVec2 a = iv(card.min), b = iv(card.max);
        const float r = 24 * s;
        dl->AddRectFilledMultiColor(a, b, IM_COL32(30, 90, 200, 255), IM_COL32(30, 90, 200, 255), IM_COL32(140, 200, 255, 255),
                                    IM_COL32(140, 200, 255, 255));
        dl->AddRect(a, b, IM_COL32(255, 255, 255, 200), r * 0.2f, 0, 3 * s);
        // The sine sways the plane up to 30 scaled pixels either side of the card's middle, once
        // in about 4.2 seconds (2π / 1.5).
        plane_picture(dl, ImVec2((a.x + b.x) * 0.5f + std::sin(static_cast<float>(now) * 1.5f) * 30 * s, a.y + (b.y - a.y) * 0.36f),
                      110 * s, white);
        draw_text_box(dl, fonts, "SKY RESCUE 3D", 60 * s, ImVec2(a.x, a.y + (b.y - a.y) * 0.56f), ImVec2(b.x, a.y + (b.y - a.y) * 0.7f),
                      HAlign::Center, white);
        draw_text_box(dl, fonts, "Fly rescue missions over the sea. Free to play!", 28 * s,
                      ImVec2(a.x + 40 * s, a.y + (b.y - a.y) * 0.7f), ImVec2(b.x - 40 * s, a.y + (b.y - a.y) * 0.8f), HAlign::Center,
                      IM_COL32(20, 30, 60, 255));
        // The button hangs from the card's bottom edge in scaled pixels, while the title and the
        // line under it sit at shares of the card's height.
        const ImVec2 ba((a.x + b.x) * 0.5f - 150 * s, b.y - 95 * s), bb((a.x + b.x) * 0.5f + 150 * s, b.y - 30 * s);
        dl->AddRectFilled(ba, bb, IM_COL32(60, 200, 90, 255), 32 * s);
        draw_text_box(dl, fonts, "INSTALL", 30 * s, ba, bb, HAlign::Center, white);
        // The escapes are the UTF-8 bytes of a middle dot, U+00B7, which is inside the glyph range
        // the fonts are loaded with.
        draw_text_box(dl, fonts, "Ad  \xc2\xb7  " + network, 18 * s, ImVec2(a.x + 16 * s, a.y + 8 * s), ImVec2(b.x, a.y + 36 * s),
                      HAlign::Left, IM_COL32(255, 255, 255, 200));
    } else if (kind == ads::HouseAdKind::RewardedVideo) {
        const float left = static_cast<float>(h->seconds_left());
        const ImVec2 a(window.x * 0.12f, window.y * 0.18f), b(window.x * 0.88f, window.y * 0.72f);
        dl->AddRectFilled(a, b, IM_COL32(15, 20, 35, 255), 12 * s);
        // The "video": the plane crossing a scrolling sky.
        dl->PushClipRect(a, b, true);
        for (int i = 0; i < 6; ++i) {
            // Each circle moves right and wraps after the box width plus 200 scaled pixels.
            // Starting 100 left of the box with a radius of 50, it jumps back while wholly outside
            // the clip. The row repeats every three circles, at 20, 32 and 44% of the height.
            const float x = std::fmod(static_cast<float>(now) * 160 * s + i * 260 * s, (b.x - a.x) + 200 * s) + a.x - 100 * s;
            dl->AddCircleFilled(ImVec2(x, a.y + (b.y - a.y) * (0.2f + 0.12f * (i % 3))), 50 * s, IM_COL32(255, 255, 255, 40), 24);
        }
        plane_picture(dl, ImVec2((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f + std::sin(static_cast<float>(now) * 2) * 20 * s), 120 * s, white);
        // The captions below lie outside the box and would be cut away if its clip were still in
        // force.
        dl->PopClipRect();
        // The share already watched: a quarter of the countdown left gives 0.75, so the bar covers
        // three quarters of the width.
        const float done = 1.0f - left / static_cast<float>(ads::kHouseRewardedCountdown);
        dl->AddRectFilled(ImVec2(a.x, b.y - 8 * s), ImVec2(a.x + (b.x - a.x) * done, b.y), IM_COL32(255, 200, 40, 255));
        // Rounded up, so 0.2 seconds left still reads as 1 and not as 0.
        const std::string msg = h->close_enabled() ? "Reward earned! Close the video to collect it."
                                                   : "Reward in " + std::to_string(static_cast<int>(std::ceil(left))) + " s";
        draw_text_box(dl, fonts, "REWARDED VIDEO", 44 * s, ImVec2(0, b.y + 20 * s), ImVec2(window.x, b.y + 80 * s), HAlign::Center, white);
        draw_text_box(dl, fonts, msg, 28 * s, ImVec2(0, b.y + 80 * s), ImVec2(window.x, b.y + 130 * s), HAlign::Center,
                      IM_COL32(255, 220, 120, 255));
        draw_text_box(dl, fonts, "Ad  \xc2\xb7  " + network, 18 * s, ImVec2(a.x, a.y - 34 * s), ImVec2(b.x, a.y - 6 * s), HAlign::Left,
                      IM_COL32(255, 255, 255, 180));
    } else if (kind == ads::HouseAdKind::Splash) {
        // Opaque over the whole window, so neither the dimming layer nor the banner shows through.
        dl->AddRectFilledMultiColor(ImVec2(0, 0), iv(window), IM_COL32(255, 140, 40, 255), IM_COL32(255, 140, 40, 255),
                                    IM_COL32(200, 40, 90, 255), IM_COL32(200, 40, 90, 255));
        plane_picture(dl, ImVec2(window.x * 0.5f, window.y * 0.38f), 130 * s, white);
        draw_text_box(dl, fonts, "SKYRUN GAMES", 72 * s, ImVec2(0, window.y * 0.55f), ImVec2(window.x, window.y * 0.68f),
                      HAlign::Center, white);
        draw_text_box(dl, fonts, "Ad  \xc2\xb7  " + network, 20 * s, ImVec2(0, window.y * 0.7f), ImVec2(window.x, window.y * 0.76f),
                      HAlign::Center, IM_COL32(255, 255, 255, 200));
    }

    // The close button: a countdown until it may be pressed, then how to close it.
    const UiRect cr = ad_close_rect(window);
    // Half the height as corner radius gives the button fully round ends.
    const float rad = cr.size().y * 0.5f;
    const bool enabled = h->close_enabled();
    dl->AddRectFilled(iv(cr.min), iv(cr.max), enabled ? IM_COL32(20, 20, 24, 235) : IM_COL32(20, 20, 24, 190), rad);
    dl->AddRect(iv(cr.min), iv(cr.max), IM_COL32(255, 255, 255, enabled ? 230 : 150), rad, 0, 2.5f * s);
    draw_text_box(dl, fonts, ads::house_ad_close_label(), 26 * s, iv(cr.min), iv(cr.max), HAlign::Center,
                  enabled ? white : IM_COL32(255, 255, 255, 190), false);
}

}  // namespace engine::render
