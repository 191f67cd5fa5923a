#include "engine/render/window_icon.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

namespace {

struct Rgba {
    float r, g, b, a;
};

Rgba over(Rgba top, Rgba under) {
    const float a = top.a + under.a * (1 - top.a);
    if (a <= 0) return {0, 0, 0, 0};
    auto mix = [&](float t, float u) { return (t * top.a + u * under.a * (1 - top.a)) / a; };
    return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), a};
}

// Distance from p to a box centred at c with half sides h, rounded by r (negative inside).
float box(float x, float y, float cx, float cy, float hx, float hy, float r) {
    const float dx = std::abs(x - cx) - hx + r, dy = std::abs(y - cy) - hy + r;
    const float ox = std::max(dx, 0.0f), oy = std::max(dy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(dx, dy), 0.0f) - r;
}

float circle(float x, float y, float cx, float cy, float radius) { return std::hypot(x - cx, y - cy) - radius; }

// The picture at one point of the unit square (y down).
Rgba sample(float x, float y) {
    Rgba c{0, 0, 0, 0};
    if (box(x, y, 0.5f, 0.5f, 0.5f, 0.5f, 0.2f) > 0) return c;
    // Sky, lighter towards the horizon, over a strip of green.
    c = {0.30f + 0.30f * y, 0.55f + 0.28f * y, 0.92f + 0.05f * y, 1};
    if (y > 0.86f) c = {0.36f, 0.66f, 0.30f, 1};
    // The gold ring the aeroplane flies through.
    const float ring = std::abs(circle(x, y, 0.5f, 0.5f, 0.34f)) - 0.045f;
    if (ring < 0) c = over({1.0f, 0.84f, 0.30f, 1}, c);
    // The aeroplane: fuselage, wings, tail, then the canopy; a dark rim round the red.
    const float plane = std::min({box(x, y, 0.5f, 0.52f, 0.075f, 0.36f, 0.07f),   // fuselage
                                  box(x, y, 0.5f, 0.44f, 0.40f, 0.065f, 0.04f),   // wings
                                  box(x, y, 0.5f, 0.80f, 0.17f, 0.04f, 0.03f)});  // tail
    if (plane < 0.025f) c = over({0.35f, 0.06f, 0.05f, 1}, c);
    if (plane < 0) c = over({0.90f, 0.20f, 0.15f, 1}, c);
    if (circle(x, y, 0.5f, 0.33f, 0.05f) < 0) c = over({0.12f, 0.20f, 0.30f, 1}, c);
    // Red wing tips, white-striped like the model.
    if (plane < 0 && std::abs(x - 0.5f) > 0.33f && std::abs(y - 0.44f) < 0.065f) c = over({0.98f, 0.95f, 0.92f, 1}, c);
    return c;
}

}  // namespace

std::vector<std::uint8_t> window_icon_pixels(int size) {
    size = std::max(size, 1);
    std::vector<std::uint8_t> out(static_cast<size_t>(size) * size * 4);
    constexpr int kSub = 4;  // samples a side per pixel, for smooth edges
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx) {
                    const Rgba s = sample((px + (sx + 0.5f) / kSub) / size, (py + (sy + 0.5f) / kSub) / size);
                    r += s.r * s.a, g += s.g * s.a, b += s.b * s.a, a += s.a;
                }
            std::uint8_t* p = &out[(static_cast<size_t>(py) * size + px) * 4];
            auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
            p[0] = byte(a > 0 ? r / a : 0);
            p[1] = byte(a > 0 ? g / a : 0);
            p[2] = byte(a > 0 ? b / a : 0);
            p[3] = byte(a / (kSub * kSub));
        }
    return out;
}

}  // namespace engine::render
