// Pictures from the network, turned into pixels without trusting a byte of them.
//
//   PictureLimits limits{...};                  sides, pixel count, largest side kept
//   auto r = decode_picture(bytes, limits);     r.image, or r.error saying why not
//
// PNG goes to libpng (its simplified png_image reader), JPEG to libjpeg-turbo (the
// TurboJPEG calls): both report errors as return values, so nothing jumps through our
// frames. The signature picks the decoder; anything else is refused before any decoder
// sees it. The declared size is read from the header and checked against the limits
// before a pixel is decoded. A JPEG the decoder has to guess at (cut short, corrupt
// data) is refused rather than shown half grey.
//
// Large pictures: a decoded picture whose longer side passes max_kept_side is halved
// (2x2 box filter, every channel averaged) until it fits, here and not on the main
// thread, so the main thread uploads at most a max_kept_side texture and a promo keeps
// at most that much memory.
//
// Pure: bytes in, picture or reason out; any thread; no state of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine::net {

// A decoded picture, 8-bit RGBA, rows top to bottom.
struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

struct PictureLimits {
    int max_side = 4096;                         // declared width and height, each
    int64_t max_pixels = int64_t{4096} * 4096;   // declared width times height
    int max_kept_side = 2048;                    // larger pictures are halved until they fit
};

struct PictureResult {
    std::shared_ptr<const Image> image;  // null on refusal
    std::string error;                   // empty on success, otherwise a short reason
};

// Reasons: "not a PNG or JPEG image", "image WxH larger than SxS", "image WxH has more
// than N pixels", "unreadable image header (...)", "could not decode image (...)".
PictureResult decode_picture(std::span<const unsigned char> bytes, const PictureLimits& limits);

// Halves `img` (2x2 box, odd edges repeat their last row or column) until its longer
// side is at most `max_side` (at least 1).
void shrink_to_fit(Image& img, int max_side);

}  // namespace engine::net
