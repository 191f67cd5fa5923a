// Web downloads: text and pictures fetched over http/https on a background worker,
// read on the main thread.
//
//   auto dl = net::get(url);                    starts at once; never blocks
//   co_await until_done(dl);                    a routine resumes once it has completed
//   if (dl->error().empty()) use(dl->text());   results are valid once is_done()
//
//   settings()        time-outs, size caps, redirect limit, picture limits
//   get(url, kind)    starts a download; Kind::Image applies the picture caps and decodes
//   Download          completion, progress, error text, status, text, bytes, image
//   shutdown()        cancels what is in flight and stops both threads (also run at exit)
//
// One worker thread drives every transfer through one curl multi handle, and one decoder
// thread turns picture bodies into pixels, so the number of threads stays fixed however
// many downloads a screen starts, and a slow decode never holds up a transfer. Only http
// and https are fetched, for the first address and for every redirect. A body is cut off
// as soon as it passes its cap, whether or not the server announced its length.
// Pictures (Kind::Image) are decoded by decode_picture (picture_decode.h) on the decoder
// thread before the download counts as done: once is_done(), image() only hands out the
// picture or image_error() the reason, and the main thread never decodes. PNG and JPEG
// only, told by their signature, refused over the side or pixel limits before any pixel
// is decoded, and halved down to max_kept_side when larger.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/routine.h"
#include "engine/net/picture_decode.h"

namespace engine::net {

struct Settings {
    long connect_timeout_ms = 10000;      // until the connection is made
    long total_timeout_ms = 30000;        // the whole transfer, redirects included
    size_t max_text_bytes = 2u << 20;     // body cap for Kind::Text
    size_t max_image_bytes = 8u << 20;    // body cap for Kind::Image
    int max_redirects = 5;
    int max_image_side = 4096;            // width and height, checked before decoding
    int64_t max_image_pixels = int64_t{4096} * 4096;  // width times height, checked before decoding
    int max_kept_side = 2048;             // decoded pictures are halved until they fit
    bool offline = false;                 // every download fails at once with "offline"
};

// Process-wide settings, read by get() when a download starts. Main thread only; tests
// lower the time-outs.
Settings& settings();

// Which size cap applies to the body.
enum class Kind { Text, Image };

class Download;

namespace detail {
struct Transfer;
// The thread that decoded this download's picture (no thread before it is done, or when
// nothing was decoded). For tests: pictures are never decoded on the main thread.
std::thread::id decoded_on(const Download& d);
}  // namespace detail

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
    // A download started while an engine runs completes for the game only at the start of
    // a frame (arrivals.h).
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

    // The picture of a Kind::Image download, decoded before it completed (costs nothing
    // here; every call returns the same picture). Null before is_done(), when the download
    // failed, when the body is not a PNG or JPEG within the limits, and for Kind::Text;
    // image_error() then says why: "download not complete", the download's error, the
    // decoder's reason, or "not fetched as a picture".
    std::shared_ptr<const Image> image() const;
    const std::string& image_error() const;

    // --- for the arrivals (arrivals.h) ----------------------------------------------
    // Held: is_done() stays false until publish(), whatever the transfer does meanwhile.
    void hold_until_published() { held_ = true; }
    void publish() { published_ = true; }
    // Whether the transfer itself has ended, published or not.
    bool ended() const;
    // A replay tells a failure in the words the recorded run was told it.
    void replace_error(std::string text) { error_told_ = std::move(text); }

private:
    friend std::thread::id detail::decoded_on(const Download& d);
    bool held_ = false;
    bool published_ = false;
    std::optional<std::string> error_told_;
    std::shared_ptr<detail::Transfer> transfer_;
    mutable std::string text_;
    mutable bool text_made_ = false;
};

// Starts a download of `url` (http or https). Any other address completes at once with
// an error, without touching the network. Main thread.
std::shared_ptr<Download> get(const std::string& url, Kind kind = Kind::Text);

// Cancels every download in flight, pictures waiting for their decode included (they
// complete with the error "cancelled"), and joins the worker and the decoder. A later
// get() starts them again. Runs by itself at exit.
void shutdown();

}  // namespace engine::net
