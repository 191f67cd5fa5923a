// Web downloads: text and pictures fetched over http/https on a background worker,
// read on the main thread.
//
//   auto dl = net::get(url);                    starts at once; never blocks
//   co_await until_done(dl);                    a routine resumes once it has completed
//   if (dl->error().empty()) use(dl->text());   results are valid once is_done()
//
//   settings()        time-outs, size caps, redirect limit, picture size limit
//   get(url, kind)    starts a download; Kind::Image applies the picture size cap
//   Download          completion, progress, error text, status, text, bytes, image
//   shutdown()        cancels what is in flight and stops the worker (also run at exit)
//
// One worker thread drives every transfer through one curl multi handle, so the
// number of threads stays fixed however many downloads a screen starts. Only http and
// https are fetched, for the first address and for every redirect. A body is cut off
// as soon as it passes its cap, whether or not the server announced its length.
// Pictures are PNG or JPEG only, recognised by their signature before any decoder
// sees them, and refused over the side limit before they are decoded.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/routine.h"

namespace engine::net {

struct Settings {
    long connect_timeout_ms = 10000;      // until the connection is made
    long total_timeout_ms = 30000;        // the whole transfer, redirects included
    size_t max_text_bytes = 2u << 20;     // body cap for Kind::Text
    size_t max_image_bytes = 8u << 20;    // body cap for Kind::Image
    int max_redirects = 5;
    int max_image_side = 4096;            // width and height, checked before decoding
};

// Process-wide settings, read by get() when a download starts (and by image() for the
// side limit). Main thread only; tests lower the time-outs.
Settings& settings();

// Which size cap applies to the body.
enum class Kind { Text, Image };

// A decoded picture, 8-bit RGBA, rows top to bottom.
struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

namespace detail {
struct Transfer;
}

// One download. Shared by its owner and by any routine waiting on it; dropping every
// reference while it is in flight cancels it. Main thread only (the worker writes to a
// state of its own, published when the download completes).
class Download : public engine::Pollable {
public:
    explicit Download(std::shared_ptr<detail::Transfer> transfer);
    ~Download() override;
    Download(const Download&) = delete;
    Download& operator=(const Download&) = delete;

    // True once the download has completed, successfully or not. Cheap (one atomic load).
    bool is_done() const override;
    // 0..1 while the body arrives (0 while its length is unknown); exactly 1 only once a
    // complete body has arrived without error.
    float progress() const;
    const std::string& url() const;

    // Valid once is_done(); empty/0 before.
    // Empty on success, otherwise a short reason: "HTTP 404" (any final status outside
    // 2xx), "connection refused or unreachable (...)", "timed out (...)", "body cut short
    // (...)", "body larger than N bytes", "too many redirects (...)", "only http and
    // https are fetched ...", "malformed address ...", "cancelled".
    const std::string& error() const;
    long status() const;                // HTTP status of the last response, 0 if none
    const std::string& text() const;    // the body as text (empty on error)
    const std::vector<unsigned char>& bytes() const;  // the body (empty on error)
    size_t bytes_received() const;      // body bytes that arrived, kept on error too

    // The body decoded as a picture, on the first call (costs a full decode; later calls
    // return the same picture). Null when the download failed or the body is not a PNG
    // or JPEG within the side limit; image_error() then says why.
    std::shared_ptr<const Image> image() const;
    const std::string& image_error() const;

private:
    std::shared_ptr<detail::Transfer> transfer_;
    mutable std::string text_;
    mutable bool text_made_ = false;
    mutable std::shared_ptr<const Image> image_;
    mutable std::string image_error_;
    mutable bool image_tried_ = false;
};

// Starts a download of `url` (http or https). Any other address completes at once with
// an error, without touching the network. Main thread.
std::shared_ptr<Download> get(const std::string& url, Kind kind = Kind::Text);

// Cancels every download in flight (they complete with the error "cancelled") and joins
// the worker. A later get() starts a new worker. Runs by itself at exit.
void shutdown();

}  // namespace engine::net
