// Pictures from the network: refused or decoded safely, and never on the main thread.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/net/download.h"
#include "engine/net/picture_decode.h"
#include "support/http_server.h"

namespace net = engine::net;
using namespace std::chrono_literals;
using Bytes = std::vector<unsigned char>;

namespace {

// Reads a whole fixture into memory. A file that will not open is reported as a non-fatal failure,
// so the caller carries on with an empty buffer.
Bytes seed(const std::string& name) {
    std::ifstream in(std::string(SKYRUN_FIXTURES_DIR) + "/fuzz/picture/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

net::PictureResult decode(const Bytes& b, net::PictureLimits limits = {}) { return net::decode_picture(b, limits); }

// Big-endian, the byte order JPEG uses for segment lengths and picture sizes. Overwrites in place,
// so `at + 1` must already lie inside the buffer.
void put16(Bytes& b, size_t at, unsigned v) {
    b[at] = static_cast<unsigned char>(v >> 8);
    b[at + 1] = static_cast<unsigned char>(v);
}

// Offset of the first marker FF `code` after the SOI.
size_t marker(const Bytes& b, unsigned char code, size_t from = 2) {
    // A plain byte scan, not a walk from segment to segment. To find a later marker of the same
    // code, pass the previous offset plus 2; starting on the old offset would find the same one
    // again.
    for (size_t i = from; i + 1 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == code) return i;
    ADD_FAILURE() << "no marker FF " << std::hex << int(code);
    return 0;
}

// A JPEG with its frame header (SOF0 or SOF2) patched to declare w x h.
Bytes jpeg_declaring(Bytes b, unsigned w, unsigned h) {
    size_t sof = marker(b, 0xC0);
    if (sof == 0) sof = marker(b, 0xC2);
    // After the two marker bytes come the length (2 bytes) and the sample precision (1), so the
    // height sits at +5 and the width at +7. The height comes first.
    put16(b, sof + 5, h);
    put16(b, sof + 7, w);
    return b;
}

// Bitwise CRC-32 as PNG uses it, over the half-open range [from, to): the register starts as all
// ones and is inverted at the end.
uint32_t crc32(const Bytes& s, size_t from, size_t to) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = from; i < to; ++i) {
        c ^= s[i];
        // `0u - (c & 1u)` is all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in just for a set bit, without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

// A PNG with its IHDR patched to declare w x h (CRC fixed, so only the size is wrong).
Bytes png_declaring(Bytes b, uint32_t w, uint32_t h) {
    for (int i = 0; i < 4; ++i) {
        // The 8-byte signature, the chunk length and the type put the width at 16..19 and the
        // height at 20..23, high byte first: 5000 is written as 00 00 13 88.
        b[16 + i] = static_cast<unsigned char>(w >> (24 - 8 * i));
        b[20 + i] = static_cast<unsigned char>(h >> (24 - 8 * i));
    }
    // A PNG chunk's CRC covers its type and data but not its length: here 4 + 13 bytes, offsets 12
    // to 28, with the CRC itself at 29. It has to be computed after the size is patched, or a
    // decoder that checks CRCs could refuse the file for the wrong reason.
    const uint32_t crc = crc32(b, 12, 29);
    for (int i = 0; i < 4; ++i) b[29 + i] = static_cast<unsigned char>(crc >> (24 - 8 * i));
    return b;
}

// Output callback for stb_image_write; `ctx` is the Bytes being filled. It appends, so the result
// is right however many pieces the data comes in.
void append(void* ctx, void* data, int size) {
    auto* out = static_cast<Bytes*>(ctx);
    out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
}

Bytes png_of(int w, int h, const Bytes& rgba) {
    Bytes out;
    // The last argument is the row stride: rows are packed, so `rgba` must hold w * h * 4 bytes.
    stbi_write_png_to_func(append, &out, w, h, 4, rgba.data(), w * 4);
    return out;
}

struct Rgba {
    int r, g, b, a;
};

void expect_pixel(const net::Image& img, int x, int y, Rgba want, int tolerance) {
    // Rows are packed from the top. In an 8x6 picture pixel 7,5 starts at (5 * 8 + 7) * 4 = 188
    // and its alpha is byte 191, the last of 192.
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)) * 4;
    // Guards the four reads below. In a helper a failed ASSERT leaves the helper alone, and the
    // calling test goes on.
    ASSERT_LT(at + 3, img.rgba.size());
    SCOPED_TRACE("pixel " + std::to_string(x) + "," + std::to_string(y));
    EXPECT_NEAR(img.rgba[at], want.r, tolerance);
    EXPECT_NEAR(img.rgba[at + 1], want.g, tolerance);
    EXPECT_NEAR(img.rgba[at + 2], want.b, tolerance);
    EXPECT_NEAR(img.rgba[at + 3], want.a, tolerance);
}

// --- hostile JPEGs ------------------------------------------------------------------

// A Huffman table segment declaring 300 codes, with all 300 symbols present, so a
// decoder that trusts the counts writes past a 256-entry table.
Bytes with_oversized_huffman_table(const Bytes& jpeg) {
    // Marker, two bytes kept free for the length, then the table's class and id. The sixteen
    // counts that follow say how many codes there are of each length from 1 to 16 bits; the last
    // two, 150 each, make up the 300.
    Bytes seg = {0xFF, 0xC4, 0, 0, 0x00};
    for (int i = 0; i < 14; ++i) seg.push_back(0);
    seg.push_back(150);
    seg.push_back(150);
    for (int i = 0; i < 300; ++i) seg.push_back(static_cast<unsigned char>(i));
    // The length counts itself but not the marker: 2 + 1 + 16 + 300 = 319, which is the 321 bytes
    // of the segment less 2. With an honest length the code counts are the thing left to object
    // to.
    put16(seg, 2, static_cast<unsigned>(seg.size() - 2));
    Bytes out = jpeg;
    out.insert(out.begin() + 2, seg.begin(), seg.end());  // right after the start marker
    return out;
}

// The progressive seed cut halfway through its second scan, an end marker after it.
Bytes progressive_cut_in_scan(Bytes b) {
    // The stream needs at least three scans: the cut is placed midway between the second and third
    // scan markers. Each search starts 2 bytes past the previous hit.
    const size_t first = marker(b, 0xDA);
    const size_t second = marker(b, 0xDA, first + 2);
    const size_t third = marker(b, 0xDA, second + 2);
    b.resize(second + (third - second) / 2);
    b.insert(b.end(), {0xFF, 0xD9});
    return b;
}

// Only the first (DC) scan: every AC coefficient is left unset by the stream.
Bytes progressive_dc_only(Bytes b) {
    const size_t first = marker(b, 0xDA);
    // Cuts at the second scan marker, so tables lying between the two scans stay in. The end
    // marker added next closes the stream properly, which makes this a complete file with scans
    // left out and not a torn one.
    b.resize(marker(b, 0xDA, first + 2));
    b.insert(b.end(), {0xFF, 0xD9});
    return b;
}

// Damaged progressive streams may go either way, since a decoder can reasonably fill in what is
// missing. What is pinned down is that the result is either a full-sized picture or a refusal with
// a reason, with nothing in between.
TEST(PictureDecode, HostileJpegsAreRefusedOrDecodedWhole) {
    const Bytes progressive = seed("progressive.jpg");
    struct Case {
        const char* name;
        Bytes bytes;
        bool may_decode;       // false: must be refused
        std::string mentions;  // a refusal names this
    };
    const std::vector<Case> cases = {
        {"more than 256 Huffman codes", with_oversized_huffman_table(seed("baseline.jpg")), false, "Huffman"},
        {"progressive, cut inside a scan", progressive_cut_in_scan(progressive), true, ""},
        {"progressive, cut without an end", Bytes(progressive.begin(), progressive.begin() + 400), false, ""},
        {"progressive, DC scan only", progressive_dc_only(progressive), true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = decode(c.bytes);
        if (r.image) {
            // A decoded picture must have the declared 40x24 size and a buffer of 3840 bytes, even
            // if the stream ended early. Its colours are not compared, as the missing data leaves
            // them open.
            EXPECT_TRUE(c.may_decode);
            EXPECT_EQ(r.error, "");
            EXPECT_EQ(r.image->width, 40);
            EXPECT_EQ(r.image->height, 24);
            EXPECT_EQ(r.image->rgba.size(), 40u * 24u * 4u);
        } else {
            EXPECT_NE(r.error, "");
            EXPECT_NE(r.error.find(c.mentions), std::string::npos) << r.error;
        }
        if (!c.may_decode) {
            EXPECT_EQ(r.image, nullptr);
            // Either stage may do the refusing: the damage can come to light while the header is
            // read or later, while pixels are decoded.
            EXPECT_TRUE(r.error.starts_with("could not decode image (") ||
                        r.error.starts_with("unreadable image header ("))
                << r.error;
        }
    }
}

// --- refusals -----------------------------------------------------------------------

TEST(PictureDecode, RefusalsSayWhy) {
    const Bytes png = seed("rgba.png");  // 8x6
    const Bytes jpeg = seed("baseline.jpg");  // 16x8
    net::PictureLimits small_pixels;
    // 8x6 is 48 pixels and 16x8 is 128, so both seeds break this cap while their sides stay far
    // below the side limit. That separates the pixel rule from the side rule.
    small_pixels.max_pixels = 40;
    struct Case {
        const char* name;
        Bytes bytes;
        net::PictureLimits limits;
        std::string reason;  // the reason starts with this
    };
    const std::string gif = "GIF89a\x01\x00\x01\x00";
    // The oversized rows break the side limit on one axis at a time, so a check that forgot width
    // or height would show. A zero size has two outcomes: a lone JPEG start marker is reported as
    // 0x0, while a header patched to a zero side counts as unreadable.
    const std::vector<Case> cases = {
        {"gif", Bytes(gif.begin(), gif.end()), {}, "not a PNG or JPEG image"},
        {"bmp", {'B', 'M', 0, 0, 0, 0}, {}, "not a PNG or JPEG image"},
        {"empty", {}, {}, "not a PNG or JPEG image"},
        {"png signature, one byte short", Bytes(png.begin(), png.begin() + 7), {}, "not a PNG or JPEG image"},
        {"png 5000x10", png_declaring(png, 5000, 10), {}, "image 5000x10 larger than 4096x4096"},
        {"png 10x5000", png_declaring(png, 10, 5000), {}, "image 10x5000 larger than 4096x4096"},
        {"jpeg 5000x10", jpeg_declaring(jpeg, 5000, 10), {}, "image 5000x10 larger than 4096x4096"},
        {"png over the pixel cap", png, small_pixels, "image 8x6 has more than 40 pixels"},
        {"jpeg over the pixel cap", jpeg, small_pixels, "image 16x8 has more than 40 pixels"},
        {"png cut short", seed("truncated.png"), {}, "could not decode image ("},
        {"jpeg cut short", seed("truncated.jpg"), {}, "could not decode image ("},
        {"png signature only", seed("png_signature_only.png"), {}, "unreadable image header ("},
        {"jpeg start only", seed("jpeg_soi_only.jpg"), {}, "image 0x0 is empty"},
        {"png 0x6", png_declaring(png, 0, 6), {}, "unreadable image header ("},
        {"jpeg 16x0", jpeg_declaring(jpeg, 16, 0), {}, "unreadable image header ("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = decode(c.bytes, c.limits);
        EXPECT_EQ(r.image, nullptr);
        // `rfind(reason, 0)` can match at position 0 and nowhere else, so this is a prefix test.
        // It leaves room for the detail that follows an opening bracket.
        EXPECT_EQ(r.error.rfind(c.reason, 0), 0u) << r.error;
    }
}

// A header over the limits is refused before decoding: the same header in front of data
// that could never decode still gets the size refusal, not a decode failure.
TEST(PictureDecode, SizeIsCheckedBeforeAnyPixelIsDecoded) {
    Bytes png = seed("rgba.png");
    const std::string as_text(png.begin(), png.end());
    const size_t idat = as_text.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    // The chunk data starts right after the four type letters. A zlib stream must name method 8 in
    // the low half of its first byte, and 0xEE has 14 there, so inflating cannot even begin.
    for (size_t i = idat + 4; i < idat + 16; ++i) png[i] = 0xEE;  // no longer zlib data
    // The control: with an acceptable size these bytes do fail in the decoder. The next line
    // changes just the declared size and gets the size refusal, which shows that the size check
    // runs first.
    EXPECT_EQ(decode(png).error.rfind("could not decode image (", 0), 0u) << decode(png).error;
    EXPECT_EQ(decode(png_declaring(png, 5000, 10)).error, "image 5000x10 larger than 4096x4096");

    const Bytes cut = seed("truncated.jpg");
    EXPECT_EQ(decode(cut).error.rfind("could not decode image (", 0), 0u) << decode(cut).error;
    net::PictureLimits limits;
    // The same proof for JPEG from the other side: the bytes stay as they are and the limit drops
    // below 16x8.
    limits.max_side = 4;
    EXPECT_EQ(decode(cut, limits).error, "image 16x8 larger than 4x4");
}

// --- pictures that decode -----------------------------------------------------------

TEST(PictureDecode, EveryKindOfPictureDecodesToRgbaTopRowFirst) {
    struct Case {
        const char* file;
        int width, height;
        int x, y;
        Rgba colour;
        int tolerance;
    };
    // Sources without alpha must come out with alpha 255. Palette colours are stored exactly,
    // hence tolerance 0; JPEG is lossy and gets slack, the most where colour is subsampled.
    // Several probes sit on the last pixel, such as 7,5 of 8x6, where a wrong stride or row order
    // is likely to show.
    const std::vector<Case> cases = {
        {"rgba.png", 8, 6, 3, 3, {200, 100, 50, 128}, 1},
        {"grey.png", 8, 6, 7, 5, {90, 90, 90, 255}, 2},
        {"palette.png", 8, 6, 0, 0, {250, 250, 0, 255}, 0},
        {"palette.png", 8, 6, 7, 5, {10, 200, 30, 255}, 0},
        {"rgb16.png", 8, 6, 4, 2, {156, 78, 39, 255}, 2},
        {"interlaced.png", 33, 17, 0, 0, {255, 0, 0, 255}, 10},
        {"interlaced.png", 33, 17, 32, 16, {0, 0, 255, 255}, 10},
        {"baseline.jpg", 16, 8, 5, 5, {200, 100, 50, 255}, 6},
        {"grey.jpg", 16, 8, 15, 7, {128, 128, 128, 255}, 3},
        {"progressive.jpg", 40, 24, 0, 0, {200, 100, 50, 255}, 12},
        {"progressive.jpg", 40, 24, 39, 23, {20, 60, 200, 255}, 12},
        {"subsampled.jpg", 16, 16, 8, 0, {255, 0, 0, 255}, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
        const auto r = decode(seed(c.file));
        // Fatal because the picture is dereferenced below; the remaining cases are then not run.
        ASSERT_NE(r.image, nullptr) << r.error;
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(r.image->width, c.width);
        EXPECT_EQ(r.image->height, c.height);
        ASSERT_EQ(r.image->rgba.size(), static_cast<size_t>(c.width * c.height * 4));
        expect_pixel(*r.image, c.x, c.y, c.colour, c.tolerance);
    }
}

// --- large pictures -----------------------------------------------------------------

TEST(PictureDecode, LargePicturesAreHalvedUntilTheyFit) {
    // 4096x10: the left half red, the right half black and white columns in turn.
    const int w = 4096, h = 10;
    Bytes rgba(static_cast<size_t>(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &rgba[static_cast<size_t>((y * w + x) * 4)];
            // The border falls on column 2048, an even number, so no 2x2 block mixes red with the
            // striped half and the red can be checked exactly.
            if (x < w / 2) {
                p[0] = 255, p[1] = 0, p[2] = 0, p[3] = 255;
            } else {
                // Even columns are transparent black, odd ones opaque white.
                const unsigned char v = x % 2 ? 255 : 0;
                p[0] = p[1] = p[2] = v, p[3] = x % 2 ? 255 : 0;
            }
        }
    const auto r = decode(png_of(w, h, rgba));
    ASSERT_NE(r.image, nullptr) << r.error;
    EXPECT_EQ(r.image->width, 2048);
    EXPECT_EQ(r.image->height, 5);
    EXPECT_EQ(r.image->rgba.size(), 2048u * 5u * 4u);
    expect_pixel(*r.image, 0, 0, {255, 0, 0, 255}, 0);
    // Comes from columns 4094 and 4095 of rows 8 and 9: (0 + 255 + 0 + 255) / 4 = 127.5, rounded
    // up to 128. Colour is not weighted by alpha; if it were, the transparent columns would not
    // count and the colour would stay 255.
    expect_pixel(*r.image, 2047, 4, {128, 128, 128, 128}, 0);  // every channel averaged

    net::PictureLimits limits;
    // Pictures are halved, not scaled to the limit: 750 is still over 600, so one more halving
    // lands well below it.
    limits.max_kept_side = 600;
    const auto square = decode(png_of(3000, 3000, Bytes(3000u * 3000u * 4u, 77)), limits);
    ASSERT_NE(square.image, nullptr) << square.error;
    EXPECT_EQ(square.image->width, 375);  // 3000 -> 1500 -> 750 -> 375
    EXPECT_EQ(square.image->height, 375);
    expect_pixel(*square.image, 374, 374, {77, 77, 77, 77}, 0);
}

// Calls the shrinking step directly, on pictures small enough to work out by hand. It changes the
// image in place.
TEST(PictureDecode, HalvingKeepsOddEdges) {
    // 3x1: the odd last column averages with itself.
    net::Image img{3, 1, {0, 0, 0, 0, 100, 100, 100, 100, 200, 10, 20, 30}};
    // Width 3 becomes 2, rounded up: 0 and 100 average to 50, and the last column, having no
    // partner, keeps its 200, 10, 20, 30.
    net::shrink_to_fit(img, 2);
    ASSERT_EQ(img.width, 2);
    ASSERT_EQ(img.height, 1);
    EXPECT_EQ(img.rgba, (Bytes{50, 50, 50, 50, 200, 10, 20, 30}));
    // The height goes 5, 3, 2, 1 while the width stays at 1: a side of one pixel must not be
    // halved away to nothing.
    net::Image tall{1, 5, Bytes(20, 9)};
    net::shrink_to_fit(tall, 1);
    EXPECT_EQ(tall.width, 1);
    EXPECT_EQ(tall.height, 1);
    EXPECT_EQ(tall.rgba, Bytes(4, 9));
}

// --- through a download -------------------------------------------------------------

class PictureDownload : public ::testing::Test {
protected:
    // The settings are shared by the whole process, so a test that changes them would leak into
    // the next one without this copy and its restoration.
    void SetUp() override { saved_ = net::settings(); }
    void TearDown() override { net::settings() = saved_; }

    // Polls as the frame loop would, with a bound far above any honest transfer here.
    static bool finish(const std::shared_ptr<net::Download>& d) {
        // Gives up with false after the deadline, so a stuck transfer fails the caller's assertion
        // and does not hang the run.
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (!d->is_done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }

    // Built from the range, so zero bytes inside a picture survive the trip into the server's
    // string.
    static std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

    // A fixture member, so it outlives the downloads, which are locals of the test bodies.
    skyrun_test::TestHttpServer srv;
    net::Settings saved_;
};

TEST_F(PictureDownload, ThePictureIsReadyWhenTheDownloadIsDoneAndWasDecodedElsewhere) {
    srv.serve_bytes("/a.png", text(seed("palette.png")), "image/png");
    srv.serve_bytes("/b.jpg", text(seed("progressive.jpg")), "image/jpeg");
    auto a = net::get(srv.url("/a.png"), net::Kind::Image);
    auto b = net::get(srv.url("/b.jpg"), net::Kind::Image);
    for (const auto& d : {a, b}) {
        SCOPED_TRACE(d->url());
        ASSERT_TRUE(finish(d));
        EXPECT_EQ(d->error(), "");
        EXPECT_EQ(d->progress(), 1.0f);
        // Read straight after `is_done()` with no further wait: a picture download may not report
        // itself done before its picture is decoded.
        const auto img = d->image();
        ASSERT_NE(img, nullptr) << d->image_error();
        EXPECT_EQ(d->image_error(), "");
        // Asking twice must give the same picture object, not a fresh decode.
        EXPECT_EQ(d->image(), img);
        const std::thread::id decoder = net::detail::decoded_on(*d);
        // A default-constructed id stands for no thread, so this shows that a decode was recorded
        // at all; the next check shows that it was not on the test's own thread.
        EXPECT_NE(decoder, std::thread::id());
        EXPECT_NE(decoder, std::this_thread::get_id());
    }
    EXPECT_EQ(a->image()->width, 8);
    EXPECT_EQ(b->image()->width, 40);
    // One decoder thread for all of them.
    EXPECT_EQ(net::detail::decoded_on(*a), net::detail::decoded_on(*b));
}

// On Linux /proc/self/task has one entry per thread of the process. The error_code forms do not
// throw, so where the directory is missing the count is 0 and the caller skips its test.
size_t thread_count() {
    std::error_code ec;
    size_t n = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/task", ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec))
        ++n;
    return n;
}

TEST_F(PictureDownload, ManyPicturesAtOnceShareOneDecoderThread) {
    if (thread_count() == 0) GTEST_SKIP() << "no /proc/self/task to count threads with";
    // One picture is fetched to the end first, so that threads started on first use are already
    // part of the baseline.
    srv.serve_bytes("/warm.png", text(seed("rgba.png")), "image/png");
    auto warm = net::get(srv.url("/warm.png"), net::Kind::Image);
    ASSERT_TRUE(finish(warm));
    const size_t before = thread_count();  // the worker and the decoder run by now

    const char* files[] = {"rgba.png", "grey.png", "palette.png", "interlaced.png", "baseline.jpg", "progressive.jpg"};
    std::vector<std::shared_ptr<net::Download>> all;
    for (int i = 0; i < 24; ++i) {
        const std::string path = "/many/" + std::to_string(i);
        // The content type says nothing about pictures: asking for `Kind::Image` is what gets the
        // data decoded.
        srv.serve_bytes(path, text(seed(files[i % 6])), "application/octet-stream");
        all.push_back(net::get(srv.url(path), net::Kind::Image));
    }
    // The highest count seen while the 24 transfers run. It covers the whole process, so an extra
    // thread from any source in it would fail the comparison with `before`.
    size_t most = thread_count();
    for (const auto& d : all) {
        while (!d->is_done()) {
            most = std::max(most, thread_count());
            std::this_thread::sleep_for(1ms);
        }
    }
    EXPECT_LE(most, before);
    for (const auto& d : all) {
        SCOPED_TRACE(d->url());
        EXPECT_NE(d->image(), nullptr) << d->image_error();
        EXPECT_EQ(net::detail::decoded_on(*d), net::detail::decoded_on(*warm));
    }
}

TEST_F(PictureDownload, TheLimitsInForceWhenTheDownloadStartsApply) {
    srv.serve_bytes("/p.jpg", text(seed("baseline.jpg")), "image/jpeg");
    // 16x8 is 128 pixels, over this cap of 100. The settings go back right after `get`, without
    // waiting for the transfer, so the refusal depends on the limits having been taken when the
    // download started.
    net::settings().max_image_pixels = 100;
    auto refused = net::get(srv.url("/p.jpg"), net::Kind::Image);
    net::settings() = saved_;
    // Halved twice to fit: 16x8, 8x4, 4x2.
    net::settings().max_kept_side = 4;
    auto shrunk = net::get(srv.url("/p.jpg"), net::Kind::Image);
    net::settings() = saved_;
    ASSERT_TRUE(finish(refused));
    ASSERT_TRUE(finish(shrunk));
    EXPECT_EQ(refused->image(), nullptr);
    EXPECT_EQ(refused->image_error(), "image 16x8 has more than 100 pixels");
    EXPECT_EQ(refused->error(), "");  // the transfer itself went fine
    ASSERT_NE(shrunk->image(), nullptr) << shrunk->image_error();
    EXPECT_EQ(shrunk->image()->width, 4);
    EXPECT_EQ(shrunk->image()->height, 2);
}

TEST_F(PictureDownload, OnlyPictureDownloadsHavePictures) {
    srv.serve_bytes("/p.png", text(seed("rgba.png")), "image/png");
    // Without a kind the body is handed over byte for byte, and asking for a picture gives a
    // reason in place of a decode.
    auto as_text = net::get(srv.url("/p.png"));
    auto missing = net::get(srv.url("/missing.png"), net::Kind::Image);
    ASSERT_TRUE(finish(as_text));
    ASSERT_TRUE(finish(missing));
    EXPECT_EQ(as_text->bytes(), seed("rgba.png"));
    EXPECT_EQ(as_text->image(), nullptr);
    EXPECT_EQ(as_text->image_error(), "not fetched as a picture");
    EXPECT_EQ(net::detail::decoded_on(*as_text), std::thread::id());
    EXPECT_EQ(missing->image(), nullptr);
    // A failed transfer passes its own error on as the picture's error, and the empty thread id
    // below shows that the decoder was not involved.
    EXPECT_EQ(missing->image_error(), "HTTP 404");
    EXPECT_EQ(net::detail::decoded_on(*missing), std::thread::id());
}

}  // namespace
