#include "engine/render/draw2d.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/gl.h"

namespace engine::render {

namespace {
// Latin-1, and the dashes, quotes, bullet and ellipsis that titles from the promo feed use
// (a cut title ends with the ellipsis), and U+FFFD, what text that was not UTF-8 reads as.
const ImWchar kGlyphs[] = {0x0020, 0x00FF, 0x2013, 0x2014, 0x2018, 0x201D, 0x2022, 0x2022,
                           0x2026, 0x2026, 0xFFFD, 0xFFFD, 0};

const char* kFontPaths[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
};
}  // namespace

namespace {
void forget_layouts();
}  // namespace

void Fonts::load() {
    // Layouts are kept per font; a new atlas may reuse an old font's address.
    forget_layouts();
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
    // Two sizes cover the UI's 15-112 px; text is scaled down from the next larger one,
    // through the atlas' mipmaps. The padding keeps neighbouring glyphs apart in the smaller
    // mip levels.
    io.Fonts->TexGlyphPadding = 4;
    // Lines are smoothed by their geometry, not by ramps in the atlas, which would be read
    // through the nearest filter.
    io.Fonts->Flags |= ImFontAtlasFlags_NoBakedLines;
    for (float px : {48.0f, 112.0f}) {
        ImFontConfig cfg;
        cfg.OversampleH = 1;
        cfg.OversampleV = 1;
        cfg.PixelSnapH = false;
        ImFont* f = io.Fonts->AddFontFromFileTTF(path, px, &cfg, kGlyphs);
        if (f) sizes_[count_++] = f;
    }
    if (!count_) {
        log_error(std::string("render: cannot read ") + path + "; using the built-in font");
        sizes_[count_++] = io.Fonts->AddFontDefault();
    }
}

bool Fonts::upload_atlas(unsigned int texture) {
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    atlas->GetTexDataAsAlpha8(&pixels, &w, &h);
    if (!pixels || w <= 0 || h <= 0) {
        log_error("render: the font atlas could not be built; text will not show");
        return false;
    }
    GLint last = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &last);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Text is only ever drawn at its atlas size or smaller (see pick), through the mipmaps.
    // Everything else ImGui draws reads one white texel at a fixed place, which is a
    // magnification: nearest costs the software renderer far less there and looks the same.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Half a level sharper than the filter would pick: small text keeps its strokes.
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_LOD_BIAS, -0.5f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // ImGui's shader multiplies by the texel: white, with the coverage as alpha.
    const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The mipmaps are averaged here rather than by glGenerateMipmap: the software renderer
    // does that through a blit it first has to compile, the slowest step of start-up.
    std::vector<unsigned char> level(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h)), next;
    for (int lw = w, lh = h, n = 0;; ++n) {
        glTexImage2D(GL_TEXTURE_2D, n, GL_R8, lw, lh, 0, GL_RED, GL_UNSIGNED_BYTE, level.data());
        if (lw == 1 && lh == 1) break;
        const int nw = std::max(1, lw / 2), nh = std::max(1, lh / 2);
        next.resize(static_cast<size_t>(nw) * static_cast<size_t>(nh));
        for (int y = 0; y < nh; ++y) {
            const unsigned char* r0 = level.data() + static_cast<size_t>(std::min(2 * y, lh - 1)) * static_cast<size_t>(lw);
            const unsigned char* r1 = level.data() + static_cast<size_t>(std::min(2 * y + 1, lh - 1)) * static_cast<size_t>(lw);
            for (int x = 0; x < nw; ++x) {
                const int x0 = std::min(2 * x, lw - 1), x1 = std::min(2 * x + 1, lw - 1);
                next[static_cast<size_t>(y) * static_cast<size_t>(nw) + static_cast<size_t>(x)] =
                    static_cast<unsigned char>((r0[x0] + r0[x1] + r1[x0] + r1[x1] + 2) / 4);
            }
        }
        level.swap(next);
        lw = nw;
        lh = nh;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(last));
    atlas->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture)));
    // The glyphs' places stay; the pixels and the font files they were made from go.
    atlas->ClearTexData();
    atlas->ClearInputData();
    return true;
}

ImFont* Fonts::pick(float pixel_size) const {
    // Never enlarged from a smaller size while a larger one is there (see upload_atlas).
    for (int i = 0; i < count_; ++i)
        if (sizes_[i]->FontSize >= pixel_size) return sizes_[i];
    return count_ ? sizes_[count_ - 1] : ImGui::GetFont();
}

namespace {

// Where each line of a text box breaks, and how wide it is: worked out once per text, size
// and box width, not every frame (a long promo title would cost a frame's time otherwise).
struct LaidLine {
    size_t begin, end;  // bytes of the text, trailing blanks left out
    float width;
};

struct LayoutKey {
    std::string text;
    const ImFont* font;
    float px, width;
    bool wrap;
};
struct LayoutKeyView {
    std::string_view text;
    const ImFont* font;
    float px, width;
    bool wrap;
};

struct LayoutHash {
    using is_transparent = void;
    size_t operator()(const LayoutKeyView& k) const {
        size_t h = std::hash<std::string_view>{}(k.text);
        auto mix = [&](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
        mix(std::hash<const void*>{}(k.font));
        mix(std::hash<float>{}(k.px));
        mix(std::hash<float>{}(k.width));
        mix(k.wrap);
        return h;
    }
    size_t operator()(const LayoutKey& k) const { return (*this)(LayoutKeyView{k.text, k.font, k.px, k.width, k.wrap}); }
};
struct LayoutEq {
    using is_transparent = void;
    static LayoutKeyView view(const LayoutKey& k) { return {k.text, k.font, k.px, k.width, k.wrap}; }
    static const LayoutKeyView& view(const LayoutKeyView& k) { return k; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
        const LayoutKeyView x = view(a), y = view(b);
        return x.font == y.font && x.px == y.px && x.width == y.width && x.wrap == y.wrap && x.text == y.text;
    }
};

// Bounded: a screen holds a few hundred texts at most; a changing one (the countdown) leaves
// old entries behind, which go all at once when there are too many.
constexpr size_t kMaxLayouts = 1024;
std::unordered_map<LayoutKey, std::vector<LaidLine>, LayoutHash, LayoutEq>& layouts() {
    static std::unordered_map<LayoutKey, std::vector<LaidLine>, LayoutHash, LayoutEq> cache;
    return cache;
}

void forget_layouts() { layouts().clear(); }

std::vector<LaidLine> lay_out(ImFont* font, std::string_view text, float px, float width, bool wrap) {
    std::vector<LaidLine> lines;
    const float scale = px / font->FontSize;
    const char* start = text.data();
    const char* p = start;
    const char* end = start + text.size();
    while (p <= end) {
        const char* nl = p;
        while (nl < end && *nl != '\n') ++nl;
        // Wrap this paragraph to the box.
        const char* q = p;
        while (true) {
            const char* brk = (wrap && width > 0) ? font->CalcWordWrapPositionA(scale, q, nl, width) : nl;
            if (brk <= q) brk = nl;  // a single word wider than the box stays whole
            const char* e = brk;
            while (e > q && (e[-1] == ' ' || e[-1] == '\t')) --e;
            lines.push_back({static_cast<size_t>(q - start), static_cast<size_t>(e - start),
                             font->CalcTextSizeA(px, FLT_MAX, 0, q, e).x});
            q = brk;
            while (q < nl && (*q == ' ' || *q == '\t')) ++q;
            if (q >= nl) break;
        }
        if (nl >= end) break;
        p = nl + 1;
    }
    return lines;
}

const std::vector<LaidLine>& laid_out(ImFont* font, std::string_view text, float px, float width, bool wrap) {
    auto& cache = layouts();
    const LayoutKeyView key{text, font, px, width, wrap};
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    if (cache.size() >= kMaxLayouts) cache.clear();
    return cache.emplace(LayoutKey{std::string(text), font, px, width, wrap}, lay_out(font, text, px, width, wrap))
        .first->second;
}

}  // namespace

namespace {

constexpr float kLineHeight = 1.15f;  // of the pixel size

TextFit measure(const Fonts& fonts, std::string_view text, float px, vec2 box, bool wrap, bool words_whole) {
    const std::vector<LaidLine>& lines = laid_out(fonts.pick(px), text, px, box.x, wrap);
    TextFit f;
    f.px = px;
    f.lines = static_cast<int>(lines.size());
    // A line that ends inside a word has broken it in two: that word does not fit.
    bool word_broken = false;
    for (const LaidLine& l : lines) {
        f.width = std::max(f.width, l.width);
        if (l.end < text.size() && text[l.end] != ' ' && text[l.end] != '\t' && text[l.end] != '\n') word_broken = true;
    }
    f.height = px * (kLineHeight * static_cast<float>(f.lines - 1) + 1);
    // Half a pixel either way is rounding, not a cut.
    f.fits = !(words_whole && word_broken) && f.width <= box.x + 0.5f && f.height <= box.y + 0.5f;
    return f;
}

}  // namespace

TextFit fit_text(const Fonts& fonts, std::string_view text, float px, vec2 box, bool wrap) {
    if (text.empty() || px <= 0.5f) return TextFit{px, 0, 0, 0, true};
    TextFit f = measure(fonts, text, px, box, wrap, true);
    // A few steps down: a label that almost fits keeps most of its size.
    const float floor = px * kTextShrinkFloor;
    for (float p = px * 0.92f; !f.fits && p >= floor - 0.01f; p *= 0.92f) f = measure(fonts, text, p, box, wrap, true);
    if (!f.fits && f.px > floor + 0.01f) f = measure(fonts, text, floor, box, wrap, true);
    // No size keeps every word whole (a long path in a notice): broken at its own size, if
    // that fits.
    if (!f.fits)
        if (TextFit broken = measure(fonts, text, px, box, wrap, false); broken.fits) f = broken;
    return f;
}

void draw_text_box(ImDrawList* dl, const Fonts& fonts, std::string_view text, float wanted_px, ImVec2 min, ImVec2 max,
                   HAlign align, ImU32 color, bool wrap) {
    if (text.empty() || wanted_px <= 0.5f) return;
    const float width = max.x - min.x;
    const float px = fit_text(fonts, text, wanted_px, {width, max.y - min.y}, wrap).px;
    ImFont* font = fonts.pick(px);
    const std::vector<LaidLine>& lines = laid_out(font, text, px, width, wrap);
    const float line_h = px * kLineHeight;
    const float block = line_h * static_cast<float>(lines.size());
    float y = min.y + ((max.y - min.y) - block) * 0.5f + (line_h - px) * 0.5f;
    for (const LaidLine& l : lines) {
        float x = min.x;
        if (align == HAlign::Center) x = min.x + (width - l.width) * 0.5f;
        else if (align == HAlign::Right) x = max.x - l.width;
        dl->AddText(font, px, ImVec2(x, y), color, text.data() + l.begin, text.data() + l.end);
        y += line_h;
    }
}

}  // namespace engine::render
