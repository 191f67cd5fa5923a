// Downloads against a real HTTP server on 127.0.0.1.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/download.h"
#include "support/http_server.h"

namespace net = engine::net;
using namespace std::chrono_literals;
using skyrun_test::ClosedPort;
using skyrun_test::TestHttpServer;

namespace {

// Gives each test its own HTTP server and puts the download settings back afterwards. The settings
// are shared by the whole process, so a cap or time-out changed in one test would otherwise carry
// over into the next.
class DownloadTest : public ::testing::Test {
protected:
    // Keeps a copy, since tests write through the reference that settings() returns.
    void SetUp() override { saved_ = net::settings(); }
    void TearDown() override { net::settings() = saved_; }

    // Polls as the frame loop would, with a bound far above any honest transfer here.
    static bool finish(const std::shared_ptr<net::Download>& d, std::chrono::seconds limit = 30s) {
        // A steady clock, so that a change of the system time cannot shorten or stretch the limit.
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!d->is_done()) {
            // Returns false when the limit passes, so a stuck download fails the caller's ASSERT
            // and does not hang the run.
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }

    TestHttpServer srv;
    net::Settings saved_;
};

// --- pictures made in the test --------------------------------------------------------

void append(void* ctx, void* data, int size) {
    // stb may hand over an encoded picture in several pieces, so each is added to the string
    // passed as ctx and none replaces what came before.
    static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

// rgba must hold w * h * 4 bytes, row after row without padding; the last argument of the writer
// is the row length in bytes.
std::string png_of(int w, int h, const std::vector<unsigned char>& rgba) {
    std::string out;
    stbi_write_png_to_func(append, &out, w, h, 4, rgba.data(), w * 4);
    return out;
}

// One solid colour at quality 95 keeps the compression loss small, so the decoded values can be
// compared within a narrow tolerance.
std::string jpeg_of(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
    std::vector<unsigned char> rgb;
    for (int i = 0; i < w * h; ++i) rgb.insert(rgb.end(), {r, g, b});
    std::string out;
    stbi_write_jpg_to_func(append, &out, w, h, 3, rgb.data(), 95);
    return out;
}

std::string bmp_of(int w, int h) {
    std::vector<unsigned char> rgb(static_cast<size_t>(w * h * 3), 128);
    std::string out;
    stbi_write_bmp_to_func(append, &out, w, h, 3, rgb.data());
    return out;
}

// The checksum that PNG puts at the end of each chunk, worked out bit by bit without a table.
uint32_t crc32(const std::string& s) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char ch : s) {
        c ^= ch;
        // 0 - (c & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
        // mixed in exactly when a 1 is shifted out, without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

// PNG stores its numbers with the highest byte first: 5000 is 0x1388 and becomes 00 00 13 88.
std::string be32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

// The length counts the data alone, while the checksum covers type and data. An IHDR with its 13
// data bytes thus takes 4 + 4 + 13 + 4 = 25 bytes.
std::string chunk(const std::string& type, const std::string& data) {
    return be32(static_cast<uint32_t>(data.size())) + type + data + be32(crc32(type + data));
}

// A well-formed PNG header naming any size, followed by image data that is not valid:
// decoding it would fail, so a size refusal proves nothing was decoded.
std::string png_header(uint32_t w, uint32_t h) {
    // The explicit length 5 is needed because the text contains zero bytes, at the first of which
    // a plain conversion would stop. With width and height it makes the 13 bytes that an IHDR must
    // have.
    std::string ihdr = be32(w) + be32(h) + std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", "not zlib data") +
           chunk("IEND", "");
}

// A 1x1 GIF, which stb would happily decode.
const std::string kGif("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff\x21\xf9\x04\x01\x00"
                       "\x00\x00\x00\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b",
                       43);

// --- text ---------------------------------------------------------------------------

TEST_F(DownloadTest, TextArrivesWhole) {
    srv.serve_text("/feed.xml", "<games><count id=\"3\"/></games>", "text/xml");
    auto d = net::get(srv.url("/feed.xml"));
    EXPECT_EQ(d->url(), srv.url("/feed.xml"));
    ASSERT_TRUE(finish(d));
    EXPECT_EQ(d->error(), "");
    EXPECT_EQ(d->status(), 200);
    EXPECT_EQ(d->progress(), 1.0f);
    EXPECT_EQ(d->text(), "<games><count id=\"3\"/></games>");
    // Text and bytes are two views of the same body, so they must agree byte for byte.
    EXPECT_EQ(std::string(d->bytes().begin(), d->bytes().end()), d->text());
    EXPECT_EQ(d->bytes_received(), d->text().size());
}

TEST_F(DownloadTest, ProgressStaysBelowOneUntilTheBodyIsComplete) {
    std::string body(100000, 'a');
    // A repeating alphabet, so that pieces joined in the wrong order would show, which they would
    // not in a body of one letter.
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 26);
    // The server holds back after 40000 of the 100000 bytes, which fixes the progress at 0.4 until
    // release() is called.
    srv.serve_held("/held", body, 40000);
    auto d = net::get(srv.url("/held"));

    // Waits for the held part to arrive, with a limit of its own because finish() would wait for
    // an end that cannot come yet.
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (d->progress() < 0.39f && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(2ms);
    EXPECT_FLOAT_EQ(d->progress(), 0.4f);
    // Nothing of the result shows while it is in flight.
    EXPECT_FALSE(d->is_done());
    EXPECT_EQ(d->error(), "");
    // Even the status stays 0 while the body is on its way, so a caller cannot mistake an
    // unfinished download for a good one.
    EXPECT_EQ(d->status(), 0);
    EXPECT_EQ(d->text(), "");
    EXPECT_TRUE(d->bytes().empty());
    EXPECT_EQ(d->image(), nullptr);
    EXPECT_EQ(d->image_error(), "download not complete");

    srv.release("/held");
    ASSERT_TRUE(finish(d));
    EXPECT_EQ(d->error(), "");
    EXPECT_EQ(d->progress(), 1.0f);
    EXPECT_EQ(d->text(), body);
}

// Starts sixteen downloads before waiting for the first. Bodies differ in both length and letter,
// number 3 being 16000 times 'd', so a mix-up between downloads would show.
TEST_F(DownloadTest, ManyAtOnceEachGetTheirOwnBody) {
    std::vector<std::shared_ptr<net::Download>> all;
    for (int i = 0; i < 16; ++i) {
        srv.serve_text("/n/" + std::to_string(i), std::string(1000 + i * 5000, static_cast<char>('a' + i)));
        all.push_back(net::get(srv.url("/n/" + std::to_string(i))));
    }
    for (int i = 0; i < 16; ++i) {
        ASSERT_TRUE(finish(all[i]));
        EXPECT_EQ(all[i]->error(), "");
        EXPECT_EQ(all[i]->text(), std::string(1000 + i * 5000, static_cast<char>('a' + i)));
    }
}

// --- failures -----------------------------------------------------------------------

TEST_F(DownloadTest, FailuresCompleteWithAReasonAndNoBody) {
    // Supplies an address at which nothing listens, for the refused connection.
    ClosedPort closed;
    srv.serve_status("/boom", 500, "internal error page");
    srv.serve_status("/moved-nowhere", 301, "a redirect without a Location");
    srv.serve_hang("/hang");
    srv.serve_slow("/slow", std::string(20000, 's'), 1000, 100ms);  // 2 s of body
    srv.serve_cut_short("/short", 100000, 1000);
    srv.serve_redirect_chain("/r", 6, srv.url("/ok"));
    srv.serve_text("/ok", "fine");
    srv.serve_redirect("/to-ftp", "ftp://127.0.0.1:" + std::to_string(srv.port()) + "/x");
    srv.serve_redirect("/to-file", "file:///etc/hostname");

    // One failing address with the start of its error and the status expected. The time-out is
    // last and has a default, so that just the two time-out cases need to name one.
    struct Case {
        const char* name;
        std::string url;
        std::string reason;  // the error starts with this
        long status;
        long total_timeout_ms = 30000;
    };
    // The status is 0 when no answer came at all, and otherwise that of the last answer received.
    // A time-out can therefore carry 0 or 200, depending on whether the headers had arrived, and a
    // refused redirect carries the 302 that asked for it.
    const std::vector<Case> cases = {
        {"nothing listens", closed.url("/feed.xml"), "connection refused", 0},
        {"not found", srv.url("/missing"), "HTTP 404", 404},
        {"server error", srv.url("/boom"), "HTTP 500", 500},
        {"redirect without a target", srv.url("/moved-nowhere"), "HTTP 301", 301},
        {"accepts, never answers", srv.url("/hang"), "timed out", 0, 500},
        {"body slower than the time-out", srv.url("/slow"), "timed out", 200, 500},
        {"body cut short", srv.url("/short"), "body cut short", 200},
        {"six redirects", srv.url("/r1"), "too many redirects", 302},
        {"redirect to ftp", srv.url("/to-ftp"), "only http and https", 302},
        {"redirect to a file", srv.url("/to-file"), "only http and https", 302},
    };
    std::vector<std::shared_ptr<net::Download>> dls;
    for (const auto& c : cases) {
        // Since each download takes its time-out at the start, a later turn of the loop does not
        // affect those already running.
        net::settings().total_timeout_ms = c.total_timeout_ms;  // read when the download starts
        dls.push_back(net::get(c.url));
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const auto& d = dls[i];
        ASSERT_TRUE(finish(d));
        // rfind with position 0 can match at the very start or not at all, so this checks for a
        // prefix and leaves the rest of the message free.
        EXPECT_EQ(d->error().rfind(cases[i].reason, 0), 0u) << d->error();
        EXPECT_EQ(d->status(), cases[i].status);
        EXPECT_LT(d->progress(), 1.0f);
        EXPECT_EQ(d->text(), "");
        EXPECT_TRUE(d->bytes().empty());
        EXPECT_EQ(d->image(), nullptr);
        // For a failed download the picture error repeats the download error, so a caller that
        // asks just for the image still learns the cause.
        EXPECT_EQ(d->image_error(), d->error());
    }
    // The chain of six ends at /ok, so no hit there shows that the download stopped before
    // following the last redirect.
    EXPECT_EQ(srv.hits("/ok"), 0);
}

// The ftp and gopher addresses and the one without a scheme carry the port of the running server,
// so they are turned down for their form and not because nothing is there.
TEST_F(DownloadTest, OnlyHttpAndHttpsAreFetchedAndRefusalsNeedNoNetwork) {
    const std::string port = std::to_string(srv.port());
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"file:///etc/passwd", "only http and https are fetched, not file:"},
        {"ftp://127.0.0.1:" + port + "/feed.xml", "only http and https are fetched, not ftp:"},
        {"gopher://127.0.0.1:" + port + "/", "only http and https are fetched, not gopher:"},
        {"127.0.0.1:" + port + "/feed.xml", "malformed address"},
        {"", "malformed address"},
    };
    for (const auto& [url, reason] : cases) {
        SCOPED_TRACE(url);
        auto d = net::get(url);
        // Deliberately without finish(): a refusal must be complete when get() returns.
        ASSERT_TRUE(d->is_done());  // at once: no worker was involved
        EXPECT_EQ(d->error().rfind(reason, 0), 0u) << d->error();
        EXPECT_EQ(d->status(), 0);
    }
    EXPECT_EQ(srv.hits("/feed.xml"), 0);
}

TEST_F(DownloadTest, RedirectsAreFollowedUpToTheLimit) {
    srv.serve_text("/target", "arrived");
    struct Case {
        int redirects;
        int limit;
        bool ok;
    };
    // The limit is inclusive: five redirects pass with a limit of 5 and six do not. The last pair
    // shows that a lowered limit is obeyed too.
    for (const Case c : {Case{1, 5, true}, Case{5, 5, true}, Case{6, 5, false}, Case{3, 2, false}}) {
        SCOPED_TRACE(std::to_string(c.redirects) + " redirects, limit " + std::to_string(c.limit));
        // Both numbers go into the prefix so that each case has its own routes; the first one
        // starts at /chain1_5_1.
        const std::string prefix = "/chain" + std::to_string(c.redirects) + "_" + std::to_string(c.limit) + "_";
        srv.serve_redirect_chain(prefix, c.redirects, srv.url("/target"));
        // Must be set before get(), as the new limit is meant for the download started next.
        net::settings().max_redirects = c.limit;
        auto d = net::get(srv.url(prefix + "1"));
        ASSERT_TRUE(finish(d));
        if (c.ok) {
            EXPECT_EQ(d->error(), "");
            EXPECT_EQ(d->status(), 200);
            EXPECT_EQ(d->text(), "arrived");
            EXPECT_EQ(d->progress(), 1.0f);
        } else {
            EXPECT_EQ(d->error().rfind("too many redirects", 0), 0u) << d->error();
            EXPECT_EQ(d->text(), "");
        }
    }
}

// --- size caps ----------------------------------------------------------------------

TEST_F(DownloadTest, AHugeBodyIsStoppedAtTheCap) {
    const size_t huge = size_t{50} << 20;
    // The default cap, 2 MiB or 2097152 bytes, which is the number in the message expected below.
    const size_t cap = net::settings().max_text_bytes;
    // With an announced length the body can be refused early; without one it has to be counted as
    // it comes in. Both must end in the same error.
    for (bool announced : {true, false}) {
        SCOPED_TRACE(announced ? "with Content-Length" : "chunked, length unknown");
        const std::string path = announced ? "/huge-len" : "/huge-chunked";
        srv.serve_huge(path, huge, announced);
        auto d = net::get(srv.url(path));
        ASSERT_TRUE(finish(d));
        EXPECT_EQ(d->error(), "body larger than 2097152 bytes");
        EXPECT_TRUE(d->bytes().empty());
        EXPECT_LT(d->progress(), 1.0f);
        // The cap may be overshot by the piece that crosses it, so 64 KiB of slack is allowed.
        EXPECT_LE(d->bytes_received(), cap + (64u << 10));
        // Without a length the cap can only be found by counting what arrives.
        if (!announced) {
            // More than the cap must have come in here, as nothing else could have revealed the
            // size.
            EXPECT_GT(d->bytes_received(), cap);
        }
        // The server sees the line drop long before it could send it all.
        ASSERT_TRUE(srv.wait_for_broken(path, 1));
        // Half of the 50 MiB is a loose bound, because the server may count bytes that are still
        // in network buffers and were not read by the download.
        EXPECT_LT(srv.bytes_sent(path), huge / 2);
    }
}

// The same 128 KiB body is too large as text, with a cap of 64 KiB, and accepted as an image, with
// 256 KiB. The 300 KiB body shows that the image cap holds as well.
TEST_F(DownloadTest, EachKindHasItsOwnCap) {
    net::settings().max_text_bytes = 64u << 10;
    net::settings().max_image_bytes = 256u << 10;
    srv.serve_huge("/128k", 128u << 10, true);
    srv.serve_huge("/128k-chunked", 128u << 10, false);
    srv.serve_huge("/300k", 300u << 10, true);
    struct Case {
        const char* path;
        net::Kind kind;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"/128k", net::Kind::Text, "body larger than 65536 bytes"},
        {"/128k-chunked", net::Kind::Text, "body larger than 65536 bytes"},
        {"/128k", net::Kind::Image, ""},
        {"/128k-chunked", net::Kind::Image, ""},
        {"/300k", net::Kind::Image, "body larger than 262144 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.kind == net::Kind::Text ? " as text" : " as image"));
        auto d = net::get(srv.url(c.path), c.kind);
        ASSERT_TRUE(finish(d));
        EXPECT_EQ(d->error(), c.error);
        // A refused body leaves nothing behind, not even the part received before the cap was
        // reached.
        EXPECT_EQ(d->bytes().size(), c.error.empty() ? (128u << 10) : 0u);
        // Progress reaches 1 exactly in the cases without an error.
        EXPECT_EQ(d->progress() == 1.0f, c.error.empty());
    }
}

// --- pictures -----------------------------------------------------------------------

TEST_F(DownloadTest, PngDecodesToExactRgba) {
    // The six pixels have different alpha values, and colours must survive even at alpha 0.
    // Multiplying colour by alpha would show at once: 0, 255, 0, 128 would turn into 0, 128, 0,
    // 128.
    const std::vector<unsigned char> rgba = {
        255, 0, 0, 255,   0, 255, 0, 128,   0, 0, 255, 0,
        10, 20, 30, 40,   50, 60, 70, 80,   90, 100, 110, 120,
    };
    srv.serve_bytes("/thumb.png", png_of(3, 2, rgba), "image/png");
    auto d = net::get(srv.url("/thumb.png"), net::Kind::Image);
    ASSERT_TRUE(finish(d));
    ASSERT_EQ(d->error(), "");
    auto img = d->image();
    ASSERT_NE(img, nullptr) << d->image_error();
    EXPECT_EQ(img->width, 3);
    EXPECT_EQ(img->height, 2);
    EXPECT_EQ(img->rgba, rgba);
    EXPECT_EQ(d->image_error(), "");
    // Compares the pointers, so a second call must return the same picture object and not a fresh
    // decode.
    EXPECT_EQ(d->image(), img);  // decoded once
}

// JPEG loses a little detail, so colours may be off by up to 8. It has no alpha channel, so the
// fourth byte must be filled in as exactly 255.
TEST_F(DownloadTest, JpegDecodesToOpaqueRgba) {
    srv.serve_bytes("/thumb.jpg", jpeg_of(16, 8, 200, 100, 50), "image/jpeg");
    auto d = net::get(srv.url("/thumb.jpg"), net::Kind::Image);
    ASSERT_TRUE(finish(d));
    auto img = d->image();
    ASSERT_NE(img, nullptr) << d->image_error();
    EXPECT_EQ(img->width, 16);
    EXPECT_EQ(img->height, 8);
    ASSERT_EQ(img->rgba.size(), 16u * 8u * 4u);
    for (size_t i = 0; i < img->rgba.size(); i += 4) {
        EXPECT_NEAR(img->rgba[i], 200, 8);
        EXPECT_NEAR(img->rgba[i + 1], 100, 8);
        EXPECT_NEAR(img->rgba[i + 2], 50, 8);
        EXPECT_EQ(img->rgba[i + 3], 255);
    }
}

TEST_F(DownloadTest, BodiesThatAreNotAcceptablePicturesAreRefused) {
    std::vector<unsigned char> small(20 * 10 * 4, 200);
    // Each body downloads without error and is then refused as a picture. The cases go step by
    // step through the checks: signature, readable header, size, and finally the decoding itself.
    struct Case {
        const char* name;
        std::string body;
        int max_side;
        std::string reason;  // image_error starts with this
    };
    const std::vector<Case> cases = {
        {"html page", "<html><body>Not here</body></html>", 4096, "not a PNG or JPEG image"},
        {"gif", kGif, 4096, "not a PNG or JPEG image"},
        {"bmp", bmp_of(4, 4), 4096, "not a PNG or JPEG image"},
        {"empty", "", 4096, "not a PNG or JPEG image"},
        {"png header of 5000x5000", png_header(5000, 5000), 4096, "image 5000x5000 larger than 4096x4096"},
        {"png 20x10 over a side limit of 16", png_of(20, 10, small), 16, "image 20x10 larger than 16x16"},
        {"png signature then junk", std::string("\x89PNG\r\n\x1a\n", 8) + "junkjunkjunkjunk", 4096,
         "unreadable image header"},
        {"png of a good size with broken data", png_header(4, 4), 4096, "could not decode image"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string path = "/pic" + std::to_string(i);
        // Each body is announced as image/png, even the web page, so a refusal has to come from
        // the bytes and not from the declared type.
        srv.serve_bytes(path, c.body, "image/png");
        // In the 20x10 case the limit of 16 is broken by the width alone, so each side is held to
        // it separately.
        net::settings().max_image_side = c.max_side;
        auto d = net::get(srv.url(path), net::Kind::Image);
        ASSERT_TRUE(finish(d));
        EXPECT_EQ(d->error(), "");  // the download itself went fine
        EXPECT_EQ(d->progress(), 1.0f);
        // A refused picture is a null image with a reason and not a failed download, so callers
        // have to check image() as well as error().
        EXPECT_EQ(d->image(), nullptr);
        EXPECT_EQ(d->image_error().rfind(c.reason, 0), 0u) << d->image_error();
    }
}

// --- lifetime -----------------------------------------------------------------------

TEST_F(DownloadTest, ADroppedDownloadIsCancelled) {
    // 2000 pieces 50 ms apart: it would take 100 s to arrive in full.
    srv.serve_slow("/long", std::string(2000 * 100, 'z'), 100, 50ms);
    {
        auto d = net::get(srv.url("/long"));
        // Waits until the server has seen the request, so that the drop below hits a running
        // transfer and not one still waiting to start.
        ASSERT_TRUE(srv.wait_for_hits("/long", 1));
    }
    // The block has ended and with it the last reference held here, which must break the
    // connection. Twenty seconds is far less than the 100 s a full transfer would take.
    EXPECT_TRUE(srv.wait_for_broken("/long", 1, 20s));
    EXPECT_LT(srv.bytes_sent("/long"), 2000u * 100u);
}

TEST_F(DownloadTest, ShutdownCancelsWhatIsInFlightAndTheWorkerComesBack) {
    srv.serve_hang("/hang");
    auto d = net::get(srv.url("/hang"));  // default time-outs: 30 s
    // The request must have reached the server first, or shutdown() would not be tested against a
    // transfer in flight.
    ASSERT_TRUE(srv.wait_for_hits("/hang", 1));
    const auto t0 = std::chrono::steady_clock::now();
    net::shutdown();
    // Ten seconds is well under the 30 s time-out, so the download cannot have ended by timing
    // out.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 10s);  // sanity bound only
    // No polling here: once shutdown() returns, the downloads it cancelled must already be
    // complete.
    ASSERT_TRUE(d->is_done());
    EXPECT_EQ(d->error(), "cancelled");
    EXPECT_LT(d->progress(), 1.0f);

    net::shutdown();  // twice is harmless
    srv.serve_text("/after", "again");
    // A new download after the shutdown must work without any call to start things up again.
    auto d2 = net::get(srv.url("/after"));
    ASSERT_TRUE(finish(d2));
    EXPECT_EQ(d2->text(), "again");
}

}  // namespace
