// A screenshot read back for the window tests: a pixel's colour, and how many pixels of a
// region are bright.
#pragma once

#include <stb_image.h>

#include <algorithm>
#include <string>

#include "engine/core/math.h"

namespace skyrun_render_test {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

class Picture {
public:
    explicit Picture(const std::string& path) { data_ = stbi_load(path.c_str(), &w_, &h_, &n_, 3); }
    ~Picture() { stbi_image_free(data_); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    bool ok() const { return data_ != nullptr; }
    int width() const { return w_; }
    int height() const { return h_; }
    // The pixel at (x, y), kept within the picture.
    Rgb at(int x, int y) const {
        x = std::clamp(x, 0, w_ - 1);
        y = std::clamp(y, 0, h_ - 1);
        const unsigned char* px = data_ + (static_cast<size_t>(y) * w_ + x) * 3;
        return {px[0], px[1], px[2]};
    }
    Rgb at(engine::vec2 p) const { return at(static_cast<int>(p.x), static_cast<int>(p.y)); }
    // Pixels in [a, b) brighter than `level` in every channel.
    int bright(engine::vec2 a, engine::vec2 b, int level) const {
        int n = 0;
        for (int y = static_cast<int>(a.y); y < static_cast<int>(b.y); ++y)
            for (int x = static_cast<int>(a.x); x < static_cast<int>(b.x); ++x) {
                const Rgb c = at(x, y);
                n += c.r > level && c.g > level && c.b > level;
            }
        return n;
    }

private:
    unsigned char* data_ = nullptr;
    int w_ = 0, h_ = 0, n_ = 0;
};

}  // namespace skyrun_render_test
