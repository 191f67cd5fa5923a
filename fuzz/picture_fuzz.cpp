// Any bytes into the picture decoder, as a promo picture's body from the network.
// Small limits keep each run fast; the checks below trap on a picture that breaks them.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/net/picture_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::net::PictureLimits limits;
    limits.max_side = 512;
    limits.max_pixels = 256 * 256;
    limits.max_kept_side = 64;
    const auto r = engine::net::decode_picture(std::span<const unsigned char>(data, size), limits);
    if (r.image) {
        const auto& img = *r.image;
        if (!r.error.empty() || img.width <= 0 || img.height <= 0 || img.width > limits.max_kept_side ||
            img.height > limits.max_kept_side ||
            img.rgba.size() != static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 4)
            __builtin_trap();
    } else if (r.error.empty()) {
        __builtin_trap();  // a refusal always says why
    }
    return 0;
}
