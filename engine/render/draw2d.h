// 2D drawing helpers over Dear ImGui's draw lists: colours, fonts, wrapped and aligned text,
// and the game's pictures (sprites), which are drawn from shapes rather than image files.
#pragma once

#include <imgui.h>

#include <algorithm>

#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace engine::render {

inline ImU32 to_u32(const vec4& c, float alpha = 1) {
    auto ch = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return IM_COL32(ch(c.x), ch(c.y), ch(c.z), ch(c.w * alpha));
}
inline ImVec2 iv(vec2 v) { return ImVec2(v.x, v.y); }

// The UI fonts: DejaVu Sans at two sizes, picked by the pixel size wanted and scaled down
// from there (the atlas has mipmaps, so small text stays crisp).
class Fonts {
public:
    // Adds the fonts to the current ImGui context's atlas (before the atlas is built).
    // Falls back to ImGui's own font, with a log line, when the font file is missing.
    void load();
    // Builds the current context's atlas into `texture` (an OpenGL texture name, current
    // context) as one channel that reads as white with the glyphs' coverage in alpha, makes
    // it the atlas' texture, and frees the atlas' CPU copy of the pixels. False (with a log
    // line) when the atlas cannot be built.
    static bool upload_atlas(unsigned int texture);
    ImFont* pick(float pixel_size) const;

private:
    ImFont* sizes_[2] = {};
    int count_ = 0;
};

enum class HAlign { Left, Center, Right };

// How a text sits in a box: wrapped to its width and, when it still does not fit (a word
// wider than the box, more lines than its height), drawn smaller, down to kTextShrinkFloor
// of the size wanted. Only when no such size keeps every word whole is one broken across
// lines, at the size wanted. `fits` is false when the text runs out of the box all the same.
inline constexpr float kTextShrinkFloor = 0.6f;
struct TextFit {
    float px = 0;      // the size drawn
    float width = 0;   // of the widest line
    float height = 0;  // of the block, first line's top to last line's bottom
    int lines = 0;
    bool fits = true;
};
TextFit fit_text(const Fonts& fonts, std::string_view text, float pixel_size, vec2 box, bool wrap = true);

// Text inside a box: fitted to it (fit_text), each line aligned, the block centred vertically.
void draw_text_box(ImDrawList* dl, const Fonts& fonts, std::string_view text, float pixel_size, ImVec2 min,
                   ImVec2 max, HAlign align, ImU32 color, bool wrap = true);

// A sprite by name filling [min, max], tinted (multiplied) by `tint`, at `scale` pixels per
// canvas unit (for borders and corners). Returns false for a name it has no picture for (it
// then draws a plain rectangle of the tint).
bool draw_sprite(ImDrawList* dl, std::string_view name, ImVec2 min, ImVec2 max, const vec4& tint, float scale);

}  // namespace engine::render
