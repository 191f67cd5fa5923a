// A running hash of what a frame shows, a word at a time: two frames with the same hash show
// the same picture, so the second need not be drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace engine::render {

struct PictureHash {
    std::uint64_t h = 1469598103934665603ull;

    void add(const void* data, size_t bytes) {
        const auto* p = static_cast<const unsigned char*>(data);
        size_t i = 0;
        for (; i + 8 <= bytes; i += 8) {
            std::uint64_t w;
            std::memcpy(&w, p + i, 8);
            mix(w);
        }
        std::uint64_t tail = 0;
        if (bytes > i) std::memcpy(&tail, p + i, bytes - i);
        mix(tail ^ (static_cast<std::uint64_t>(bytes) << 56));
    }
    void mix(std::uint64_t w) {
        h ^= w + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        h *= 0xff51afd7ed558ccdull;
    }
};

}  // namespace engine::render
