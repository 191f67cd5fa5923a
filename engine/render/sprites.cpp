/*
 * Draws the UI's named pictures as shapes in an ImGui draw list, with no image files.
 * draw_sprite() compares the name against a chain of cases; simple shapes are drawn on the spot
 * and the richer ones by the helpers above it. Throughout, a and b are the top left and bottom
 * right corners, tint multiplies the colours, and scale sizes details such as shadows, borders and
 * clouds. Later shapes cover earlier ones, so the order of calls within a picture matters. Nothing
 * is kept between calls.
 */
#include <algorithm>
#include <cmath>

#include <imgui_internal.h>

#include "engine/render/draw2d.h"

namespace engine::render {

namespace {

vec4 mul(const vec4& a, const vec4& b) { return a * b; }

// A rounded rectangle shaded from `top` to `bottom` (ImGui's own gradients have no corners).
void gradient_rounded(ImDrawList* dl, ImVec2 a, ImVec2 b, const vec4& top, const vec4& bottom, float rounding,
                      ImDrawFlags flags = 0) {
    const int v0 = dl->VtxBuffer.Size;
    dl->AddRectFilled(a, b, to_u32(top), rounding, flags);
    // Only the vertices added since v0 are recoloured, by their height between a and b. Their
    // alpha is kept, so the transparent anti-aliasing fringe survives; it also means that the fill
    // takes its alpha from top, and bottom's has no effect.
    ImGui::ShadeVertsLinearColorGradientKeepAlpha(dl, v0, dl->VtxBuffer.Size, a, ImVec2(a.x, b.y), to_u32(top), to_u32(bottom));
}

void button_like(ImDrawList* dl, ImVec2 a, ImVec2 b, const vec4& tint, float scale, vec4 top, vec4 bottom,
                 vec4 border, float round_share) {
    const float h = b.y - a.y, w = b.x - a.x;
    // The radius follows the shorter side up to a cap. With a share of 0.3 at scale 1, a 200 by 60
    // button gets 18, and a 160 by 160 one gets 28 instead of 48.
    const float r = std::min(std::min(h, w) * round_share, 28.0f * scale);
    // A soft drop shadow grounds it on the background. Under an opaque face only the strip
    // below it shows, so only that is drawn (every pixel of UI costs the software renderer).
    const ImU32 shadow = IM_COL32(0, 0, 0, static_cast<int>(70 * tint.w));
    const bool opaque = tint.w >= 0.999f && top.w >= 0.999f && bottom.w >= 0.999f;
    // The strip starts where the face's bottom corners begin to curve, because the shadow also
    // shows in the cut corners. At scale 1 with h = 60 and r = 18 it is 22 high, where the full
    // shadow is 60.
    if (opaque && h >= 2 * r + 4 * scale)
        dl->AddRectFilled(ImVec2(a.x, b.y - r), ImVec2(b.x, b.y + 4 * scale), shadow, r, ImDrawFlags_RoundCornersBottom);
    else
        dl->AddRectFilled(ImVec2(a.x, a.y + 4 * scale), ImVec2(b.x, b.y + 4 * scale), shadow, r);
    gradient_rounded(dl, a, b, mul(top, tint), mul(bottom, tint), r);
    // A glossy highlight across the upper part.
    const int v0 = dl->VtxBuffer.Size;
    dl->AddRectFilled(ImVec2(a.x + r * 0.4f, a.y + 2 * scale), ImVec2(b.x - r * 0.4f, a.y + h * 0.45f), IM_COL32(255, 255, 255, 255), r * 0.7f);
    // Fade the highlight out downwards by its vertices' alpha.
    for (int i = v0; i < dl->VtxBuffer.Size; ++i) {
        ImDrawVert& v = dl->VtxBuffer[i];
        const float t = std::clamp((v.pos.y - a.y) / (h * 0.45f), 0.0f, 1.0f);
        // The strength falls from 60 at the top edge to 0 at 45% of the height; halfway down that
        // stretch it is 30. Multiplying by the vertex's own alpha keeps the anti-aliasing fringe
        // transparent.
        const int alpha = static_cast<int>((1 - t) * 60 * tint.w * ((v.col >> IM_COL32_A_SHIFT) & 0xFF) / 255.0f);
        v.col = (v.col & ~IM_COL32_A_MASK) | (static_cast<ImU32>(alpha) << IM_COL32_A_SHIFT);
    }
    // The floor keeps the border visible on small screens: at scale 0.5 it is 1.5 wide, not 1.25.
    dl->AddRect(a, b, to_u32(mul(border, tint)), r, 0, std::max(1.5f, 2.5f * scale));
}

void lock_icon(ImDrawList* dl, ImVec2 a, ImVec2 b, const vec4& tint, float scale) {
    const float w = b.x - a.x, h = b.y - a.y;
    const float s = std::min(w, h);
    const ImVec2 c((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
    const vec4 metal = mul({0.95f, 0.8f, 0.3f, 1}, tint);
    const vec4 dark = mul({0.25f, 0.18f, 0.05f, 1}, tint);
    const float bw = s * 0.72f, bh = s * 0.5f;
    // The body sits mostly below the centre to leave room for the shackle: with s = 100 it runs
    // from 5 above to 45 below.
    const ImVec2 body_a(c.x - bw / 2, c.y - bh * 0.1f), body_b(c.x + bw / 2, c.y + bh * 0.9f);
    // Shackle.
    dl->PathArcTo(ImVec2(c.x, body_a.y), s * 0.24f, kPi, 2 * kPi, 16);
    dl->PathStroke(to_u32(dark), 0, s * 0.14f + 2 * scale);
    // PathStroke uses up the path, so the arc is traced again. The thinner light stroke leaves the
    // dark one showing as an outline: with s = 100 and scale 1, 12 over 16 leaves 2 on each side.
    dl->PathArcTo(ImVec2(c.x, body_a.y), s * 0.24f, kPi, 2 * kPi, 16);
    dl->PathStroke(to_u32(mul({0.82f, 0.82f, 0.86f, 1}, tint)), 0, s * 0.12f);
    dl->AddRectFilled(body_a, body_b, to_u32(dark), s * 0.1f);
    dl->AddRectFilled(ImVec2(body_a.x + 2 * scale, body_a.y + 2 * scale), ImVec2(body_b.x - 2 * scale, body_b.y - 2 * scale),
                      to_u32(metal), s * 0.08f);
    dl->AddCircleFilled(ImVec2(c.x, body_a.y + bh * 0.4f), s * 0.07f, to_u32(dark));
    dl->AddRectFilled(ImVec2(c.x - s * 0.025f, body_a.y + bh * 0.4f), ImVec2(c.x + s * 0.025f, body_a.y + bh * 0.72f), to_u32(dark));
}

void sky_picture(ImDrawList* dl, ImVec2 a, ImVec2 b, const vec4& tint, float scale) {
    const vec4 top = mul({0.25f, 0.5f, 0.92f, 1}, tint), bottom = mul({0.8f, 0.9f, 1.0f, 1}, tint);
    dl->AddRectFilledMultiColor(a, b, to_u32(top), to_u32(top), to_u32(bottom), to_u32(bottom));
    const float w = b.x - a.x, h = b.y - a.y;
    const ImU32 cloud = to_u32(mul({1, 1, 1, 0.85f}, tint));
    // Each row is a cloud's place as shares of the width and height, then a size factor: 1.3 at
    // scale 1 gives a main radius of 52.
    const float clouds[][3] = {{0.15f, 0.22f, 1.0f}, {0.72f, 0.15f, 1.3f}, {0.45f, 0.7f, 0.8f}, {0.88f, 0.62f, 1.1f}};
    for (auto& c : clouds) {
        const ImVec2 p(a.x + w * c[0], a.y + h * c[1]);
        const float r = 40 * scale * c[2];
        dl->AddCircleFilled(p, r, cloud);
        dl->AddCircleFilled(ImVec2(p.x + r * 0.9f, p.y + r * 0.2f), r * 0.75f, cloud);
        dl->AddCircleFilled(ImVec2(p.x - r * 0.9f, p.y + r * 0.25f), r * 0.65f, cloud);
        dl->AddRectFilled(ImVec2(p.x - r * 1.4f, p.y + r * 0.2f), ImVec2(p.x + r * 1.5f, p.y + r * 0.8f), cloud, r * 0.3f);
    }
    // A distant green horizon.
    dl->AddRectFilledMultiColor(ImVec2(a.x, b.y - h * 0.12f), b, to_u32(mul({0.35f, 0.62f, 0.3f, 1}, tint)),
                                to_u32(mul({0.35f, 0.62f, 0.3f, 1}, tint)), to_u32(mul({0.22f, 0.45f, 0.2f, 1}, tint)),
                                to_u32(mul({0.22f, 0.45f, 0.2f, 1}, tint)));
}

// The menus' backdrop: a gradient from top to bottom with faint diagonal streaks that
// suggest speed. It fills the screen, so it is laid side by side in slanted strips, plain and
// streaked by turns, each streak's colour worked out as the faint white over the gradient
// would blend: every pixel is drawn once.
void background(ImDrawList* dl, ImVec2 a, ImVec2 b, const vec4& tint, float scale) {
    const float h = b.y - a.y;
    const vec4 top = mul({1.0f, 1.0f, 1.0f, 1}, tint), bottom = mul({0.55f, 0.6f, 0.75f, 1}, tint);
    const float streak_alpha = 6.0f / 255.0f;
    // Blends towards white without touching alpha: a channel of 0.55 becomes about 0.561.
    auto lighter = [&](const vec4& c) { return vec4(vec3(c) + (vec3(1) - vec3(c)) * streak_alpha, c.w); };
    const ImU32 plain_top = to_u32(top), plain_bottom = to_u32(bottom);
    const ImU32 streak_top = to_u32(lighter(top)), streak_bottom = to_u32(lighter(bottom));
    // With the atlas's white texel at each corner a strip shows its plain vertex colour. UiGl
    // looks for exactly these coordinates to draw triangles unsampled, and without blending where
    // they are opaque and large enough.
    const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
    // A strip between x0 and x1 along the bottom edge, leaning right by the height.
    auto strip = [&](float x0, float x1, ImU32 ct, ImU32 cb) {
        if (x1 <= x0) return;
        dl->PrimReserve(6, 4);
        // Read after PrimReserve, which may start a new vertex range and reset the running index.
        // It is saved because each PrimWriteVtx moves that index on. The writes below must match
        // the 6 indices and 4 vertices reserved.
        const auto i = static_cast<ImDrawIdx>(dl->_VtxCurrentIdx);
        dl->PrimWriteIdx(i);
        dl->PrimWriteIdx(static_cast<ImDrawIdx>(i + 1));
        dl->PrimWriteIdx(static_cast<ImDrawIdx>(i + 2));
        dl->PrimWriteIdx(i);
        dl->PrimWriteIdx(static_cast<ImDrawIdx>(i + 2));
        dl->PrimWriteIdx(static_cast<ImDrawIdx>(i + 3));
        dl->PrimWriteVtx(ImVec2(x0, b.y), uv, cb);
        dl->PrimWriteVtx(ImVec2(x1, b.y), uv, cb);
        dl->PrimWriteVtx(ImVec2(x1 + h, a.y), uv, ct);
        dl->PrimWriteVtx(ImVec2(x0 + h, a.y), uv, ct);
    };
    // The strips begin left of a.x and lean out past b.x, so the overhang on both sides has to be
    // clipped.
    dl->PushClipRect(a, b, true);
    const float step = 140 * scale, width = 24 * scale;
    // Along the bottom edge the strips run from a.x - h (whose top is at a.x) to b.x.
    for (float x = a.x - h; x < b.x; x += step) {
        strip(x, x + width, streak_top, streak_bottom);
        // Starting where the streak ends, the plain part shares its edge, so the two neither
        // overlap nor leave a gap. If the streak already reaches b.x, nothing is left and strip()
        // returns at once.
        strip(x + width, std::min(x + step, b.x), plain_top, plain_bottom);
    }
    dl->PopClipRect();
}

}  // namespace

bool draw_sprite(ImDrawList* dl, std::string_view name, ImVec2 a, ImVec2 b, const vec4& tint, float scale) {
    const float w = b.x - a.x, h = b.y - a.y;
    // An empty or inverted rectangle counts as drawn, whatever the name, which also keeps zero
    // sizes out of the divisions in the helpers.
    if (w <= 0 || h <= 0) return true;
    const ImVec2 c((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
    const float s = std::min(w, h);
    if (name.empty()) {
        dl->AddRectFilled(a, b, to_u32(tint));
        return true;
    }
    if (name == "ui_background") {
        background(dl, a, b, tint, scale);
        return true;
    }
    if (name == "splash_background") {
        sky_picture(dl, a, b, tint, scale);
        return true;
    }
    if (name == "ui_button") {
        button_like(dl, a, b, tint, scale, {0.32f, 0.66f, 1.0f, 1}, {0.1f, 0.36f, 0.82f, 1}, {0.7f, 0.86f, 1.0f, 0.9f}, 0.3f);
        return true;
    }
    if (name == "level_button") {
        button_like(dl, a, b, tint, scale, {1.0f, 0.74f, 0.25f, 1}, {0.92f, 0.44f, 0.1f, 1}, {1.0f, 0.92f, 0.7f, 0.95f}, 0.14f);
        return true;
    }
    if (name == "ui_panel") {
        const float r = std::min(s * 0.1f, 22 * scale);
        dl->AddRectFilled(ImVec2(a.x, a.y + 6 * scale), ImVec2(b.x, b.y + 6 * scale), IM_COL32(0, 0, 0, static_cast<int>(90 * tint.w)), r);
        gradient_rounded(dl, a, b, mul({0.2f, 0.27f, 0.42f, 0.97f}, tint), mul({0.1f, 0.13f, 0.22f, 0.97f}, tint), r);
        dl->AddRect(a, b, to_u32(mul({0.45f, 0.62f, 0.9f, 1}, tint)), r, 0, std::max(1.5f, 3 * scale));
        return true;
    }
    if (name == "bar" || name == "gauge") {
        dl->AddRectFilled(a, b, to_u32(tint), h * 0.5f);
        return true;
    }
    if (name == "loading_bar") {
        const float r = h * 0.5f;
        gradient_rounded(dl, a, b, mul({0.55f, 0.95f, 0.5f, 1}, tint), mul({0.2f, 0.65f, 0.25f, 1}, tint), r);
        return true;
    }
    if (name == "lock") {
        lock_icon(dl, a, b, tint, scale);
        return true;
    }
    if (name == "circle") {
        dl->AddCircleFilled(c, s * 0.5f, to_u32(tint), 40);
        return true;
    }
    if (name == "ring") {
        // The stroke is centred on its radius, so the ring's outer edge meets the box: with s =
        // 100 it covers 40 to 50 from the centre.
        dl->AddCircle(c, s * 0.45f, to_u32(tint), 40, s * 0.1f);
        return true;
    }
    if (name == "arrow") {
        dl->AddTriangleFilled(ImVec2(c.x, a.y), ImVec2(b.x, b.y), ImVec2(a.x, b.y), to_u32(tint));
        return true;
    }
    if (name == "star") {
        ImVec2 pts[10];
        for (int i = 0; i < 10; ++i) {
            // y points down, so -kPi / 2 puts the first point at the top. Steps of 36 degrees
            // alternate between outer tips at 0.5 and inner notches at 0.22 of s.
            const float ang = -kPi / 2 + i * kPi / 5;
            const float r = (i % 2 ? 0.22f : 0.5f) * s;
            pts[i] = ImVec2(c.x + std::cos(ang) * r, c.y + std::sin(ang) * r);
        }
        // A star is not convex, so it is filled as a fan of triangles around the centre; the
        // modulo joins the last point to the first.
        for (int i = 0; i < 10; ++i) dl->AddTriangleFilled(c, pts[i], pts[(i + 1) % 10], to_u32(tint));
        return true;
    }
    if (name == "close") {
        dl->AddCircleFilled(c, s * 0.5f, to_u32(mul({0.1f, 0.1f, 0.12f, 0.85f}, tint)), 32);
        const float d = s * 0.2f;
        dl->AddLine(ImVec2(c.x - d, c.y - d), ImVec2(c.x + d, c.y + d), to_u32(tint), s * 0.09f);
        dl->AddLine(ImVec2(c.x - d, c.y + d), ImVec2(c.x + d, c.y - d), to_u32(tint), s * 0.09f);
        return true;
    }
    if (name == "pause") {
        dl->AddRectFilled(ImVec2(c.x - s * 0.3f, a.y + s * 0.1f), ImVec2(c.x - s * 0.08f, b.y - s * 0.1f), to_u32(tint), s * 0.05f);
        dl->AddRectFilled(ImVec2(c.x + s * 0.08f, a.y + s * 0.1f), ImVec2(c.x + s * 0.3f, b.y - s * 0.1f), to_u32(tint), s * 0.05f);
        return true;
    }
    if (name == "play") {
        dl->AddTriangleFilled(ImVec2(c.x - s * 0.3f, c.y - s * 0.38f), ImVec2(c.x + s * 0.38f, c.y), ImVec2(c.x - s * 0.3f, c.y + s * 0.38f),
                              to_u32(tint));
        return true;
    }
    // An unknown name still leaves a tinted rectangle on screen, and false lets the caller tell it
    // from a known one.
    dl->AddRectFilled(a, b, to_u32(tint));
    return false;
}

}  // namespace engine::render
