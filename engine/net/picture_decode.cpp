/*
 * Turns the bytes of a PNG or JPEG into an RGBA picture of bounded size, or into a short reason
 * for refusing them. decode_picture picks a decoder by the leading bytes. Both decoders work in
 * the same order: read the header, pass the declared size through check_size, and only then
 * allocate the pixels and decode into them. Failures travel back as text in Decoded, never
 * together with a picture. A decoded picture is halved in place while it is still writable, then
 * handed out as const.
 */
#include "engine/net/picture_decode.h"

#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

namespace engine::net {

namespace {

bool has_png_signature(std::span<const unsigned char> b) {
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return b.size() >= 8 && std::memcmp(b.data(), sig, 8) == 0;
}

// The length test comes first, so an empty or tiny body is never indexed.
bool has_jpeg_signature(std::span<const unsigned char> b) {
    return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
}

std::string size_text(int64_t w, int64_t h) { return std::to_string(w) + "x" + std::to_string(h); }

// The declared size against the limits, before anything is decoded. Empty when fine.
std::string check_size(int64_t w, int64_t h, const PictureLimits& limits) {
    if (w <= 0 || h <= 0) return "image " + size_text(w, h) + " is empty";
    if (w > limits.max_side || h > limits.max_side)
        return "image " + size_text(w, h) + " larger than " + size_text(limits.max_side, limits.max_side);
    // The side check has to come first: it holds both factors to the range of an int, so this
    // 64-bit product can't overflow, even for a PNG header declaring sides near 2^32.
    if (w * h > limits.max_pixels)
        return "image " + size_text(w, h) + " has more than " + std::to_string(limits.max_pixels) + " pixels";
    // Whatever the limits say, the row stride and the buffer size must fit the decoders' types.
    if (w * 4 > std::numeric_limits<int32_t>::max() || w * h * 4 > std::numeric_limits<uint32_t>::max())
        return "image " + size_text(w, h) + " too large to decode";
    return {};
}

std::string with_reason(const char* what, const char* detail) {
    std::string s = what;
    s += " (";
    s += detail && *detail ? detail : "no reason given";
    s += ")";
    return s;
}

// What a decoder hands back: the picture, still ours to shrink, or why not.
struct Decoded {
    std::shared_ptr<Image> image;
    std::string error;
};

// Owns libpng's read state, so that every early return releases it, such as a size refusal between
// reading the header and reading the pixels. The version must be set before the first libpng call,
// which rejects a mismatch.
struct PngImage {
    png_image img{};
    PngImage() { img.version = PNG_IMAGE_VERSION; }
    ~PngImage() { png_image_free(&img); }  // harmless when the reader freed it already
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;
};

Decoded decode_png(std::span<const unsigned char> b, const PictureLimits& limits) {
    PngImage png;
    if (!png_image_begin_read_from_memory(&png.img, b.data(), b.size()))
        return {nullptr, with_reason("unreadable image header", png.img.message)};
    const int64_t w = png.img.width, h = png.img.height;
    if (std::string why = check_size(w, h, limits); !why.empty()) return {nullptr, std::move(why)};
    // Must follow the header read, which fills in the file's own format; the finishing call
    // converts to whatever is set here, so grey, palette and opaque files also come out as four
    // bytes per pixel.
    png.img.format = PNG_FORMAT_RGBA;
    auto out = std::make_shared<Image>();
    out->width = static_cast<int>(w);
    out->height = static_cast<int>(h);
    out->rgba.resize(static_cast<size_t>(w * h * 4));
    if (!png_image_finish_read(&png.img, nullptr, out->rgba.data(), static_cast<png_int_32>(w * 4), nullptr))
        return {nullptr, with_reason("could not decode image", png.img.message)};
    // A warning (an ancillary chunk it skipped, say) still leaves a whole picture.
    return {std::move(out), {}};
}

struct TjHandle {
    tjhandle h = tjInitDecompress();
    ~TjHandle() {
        if (h) tjDestroy(h);
    }
    TjHandle() = default;
    TjHandle(const TjHandle&) = delete;
    TjHandle& operator=(const TjHandle&) = delete;
};

Decoded decode_jpeg(std::span<const unsigned char> b, const PictureLimits& limits) {
    // TurboJPEG takes the length as unsigned long, which is 32 bits wide on some platforms,
    // Windows among them; without this test the cast below could silently shorten the length.
    if (b.size() > std::numeric_limits<unsigned long>::max()) return {nullptr, "image file too large to decode"};
    TjHandle tj;
    // With no handle to ask, the null argument fetches the library's global error text.
    if (!tj.h) return {nullptr, with_reason("could not decode image", tjGetErrorStr2(nullptr))};
    const auto size = static_cast<unsigned long>(b.size());
    int w = 0, h = 0, subsamp = 0, colorspace = 0;
    if (tjDecompressHeader3(tj.h, b.data(), size, &w, &h, &subsamp, &colorspace) != 0)
        return {nullptr, with_reason("unreadable image header", tjGetErrorStr2(tj.h))};
    if (std::string why = check_size(w, h, limits); !why.empty()) return {nullptr, std::move(why)};
    auto out = std::make_shared<Image>();
    out->width = w;
    out->height = h;
    out->rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    // Stop on warnings: a cut-off or corrupt stream would otherwise come out part grey.
    // Limit the scans: a progressive JPEG of thousands of scans takes seconds to decode.
    const int flags = TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;
    if (tjDecompress2(tj.h, b.data(), size, out->rgba.data(), w, w * 4, h, TJPF_RGBA, flags) != 0)
        return {nullptr, with_reason("could not decode image", tjGetErrorStr2(tj.h))};
    return {std::move(out), {}};
}

}  // namespace

// Each pass halves both sides, rounding up, so 5x3 with a limit of 2 goes to 3x2 and then 2x1.
void shrink_to_fit(Image& img, int max_side) {
    // A side of 1 halves to 1 again, so a limit of 0 or less would loop forever.
    max_side = std::max(max_side, 1);
    while (std::max(img.width, img.height) > max_side) {
        const int w = img.width, h = img.height;
        const int nw = (w + 1) / 2, nh = (h + 1) / 2;
        std::vector<unsigned char> out(static_cast<size_t>(nw) * static_cast<size_t>(nh) * 4);
        const unsigned char* src = img.rgba.data();
        for (int y = 0; y < nh; ++y) {
            const size_t r0 = static_cast<size_t>(2 * y) * static_cast<size_t>(w) * 4;
            const size_t r1 = static_cast<size_t>(std::min(2 * y + 1, h - 1)) * static_cast<size_t>(w) * 4;
            unsigned char* dst = out.data() + static_cast<size_t>(y) * static_cast<size_t>(nw) * 4;
            for (int x = 0; x < nw; ++x) {
                const size_t c0 = static_cast<size_t>(2 * x) * 4;
                // On an odd width the last column pairs with itself: with w = 5 and x = 2, both
                // offsets point at column 4. Rows do the same above.
                const size_t c1 = static_cast<size_t>(std::min(2 * x + 1, w - 1)) * 4;
                for (size_t c = 0; c < 4; ++c) {
                    const unsigned sum = src[r0 + c0 + c] + src[r0 + c1 + c] + src[r1 + c0 + c] + src[r1 + c1 + c];
                    // Adding 2 rounds to nearest: a sum of 10 gives 3. The largest sum, 1020,
                    // gives 255, so the result always fits a byte.
                    dst[static_cast<size_t>(x) * 4 + c] = static_cast<unsigned char>((sum + 2) / 4);
                }
            }
        }
        // src points into the old pixels, so they are replaced only once the whole pass has been
        // read.
        img.rgba = std::move(out);
        img.width = nw;
        img.height = nh;
    }
}

PictureResult decode_picture(std::span<const unsigned char> bytes, const PictureLimits& limits) {
    Decoded d;
    if (has_png_signature(bytes)) d = decode_png(bytes, limits);
    else if (has_jpeg_signature(bytes)) d = decode_jpeg(bytes, limits);
    else return {nullptr, "not a PNG or JPEG image"};
    if (d.image) shrink_to_fit(*d.image, limits.max_kept_side);
    return {std::move(d.image), std::move(d.error)};
}

}  // namespace engine::net
