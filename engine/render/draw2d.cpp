#include "engine/render/draw2d.h"

#include <filesystem>
#include <vector>

#include "engine/core/log.h"

namespace engine::render {

namespace {
const char* kFontPaths[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
};
}  // namespace

void Fonts::load() {
    ImGuiIO& io = ImGui::GetIO();
    const char* path = nullptr;
    std::error_code ec;
    for (const char* p : kFontPaths)
        if (std::filesystem::exists(p, ec)) {
            path = p;
            break;
        }
    count_ = 0;
    if (!path) {
        log_error("render: DejaVu Sans not found (install fonts-dejavu-core); using the built-in font");
        sizes_[count_++] = io.Fonts->AddFontDefault();
        return;
    }
    // A few sizes cover the UI's range; text is scaled down from the next larger one.
    for (float px : {20.0f, 36.0f, 64.0f, 112.0f}) {
        ImFontConfig cfg;
        cfg.OversampleH = 2;
        cfg.OversampleV = 1;
        cfg.PixelSnapH = false;
        ImFont* f = io.Fonts->AddFontFromFileTTF(path, px, &cfg, io.Fonts->GetGlyphRangesDefault());
        if (f) sizes_[count_++] = f;
    }
    if (!count_) {
        log_error(std::string("render: cannot read ") + path + "; using the built-in font");
        sizes_[count_++] = io.Fonts->AddFontDefault();
    }
}

ImFont* Fonts::pick(float pixel_size) const {
    for (int i = 0; i < count_; ++i)
        if (sizes_[i]->FontSize >= pixel_size * 0.92f) return sizes_[i];
    return count_ ? sizes_[count_ - 1] : ImGui::GetFont();
}

void draw_text_box(ImDrawList* dl, const Fonts& fonts, std::string_view text, float px, ImVec2 min, ImVec2 max,
                   HAlign align, ImU32 color, bool wrap) {
    if (text.empty() || px <= 0.5f) return;
    ImFont* font = fonts.pick(px);
    const float scale = px / font->FontSize;
    const float width = max.x - min.x;
    struct Line {
        const char* b;
        const char* e;
    };
    std::vector<Line> lines;
    const char* p = text.data();
    const char* end = text.data() + text.size();
    while (p <= end) {
        const char* nl = p;
        while (nl < end && *nl != '\n') ++nl;
        // Wrap this paragraph to the box.
        const char* q = p;
        while (true) {
            const char* brk = (wrap && width > 0) ? font->CalcWordWrapPositionA(scale, q, nl, width) : nl;
            if (brk <= q) brk = nl;  // a single word wider than the box stays whole
            lines.push_back({q, brk});
            q = brk;
            while (q < nl && (*q == ' ' || *q == '\t')) ++q;
            if (q >= nl) break;
        }
        if (nl >= end) break;
        p = nl + 1;
    }
    const float line_h = px * 1.15f;
    const float block = line_h * static_cast<float>(lines.size());
    float y = min.y + ((max.y - min.y) - block) * 0.5f + (line_h - px) * 0.5f;
    for (const Line& l : lines) {
        const char* e = l.e;
        while (e > l.b && (e[-1] == ' ' || e[-1] == '\t')) --e;
        const ImVec2 sz = font->CalcTextSizeA(px, FLT_MAX, 0, l.b, e);
        float x = min.x;
        if (align == HAlign::Center) x = min.x + (width - sz.x) * 0.5f;
        else if (align == HAlign::Right) x = max.x - sz.x;
        dl->AddText(font, px, ImVec2(x, y), color, l.b, e);
        y += line_h;
    }
}

}  // namespace engine::render
