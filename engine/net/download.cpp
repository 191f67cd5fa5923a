#include "engine/net/download.h"

#include <curl/curl.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/core/engine.h"
#include "engine/net/arrivals.h"

namespace engine::net {

namespace detail {

// The background side of one download. Everything above `done` is fixed before the
// worker sees it; the results are written by the worker (then, for a picture, by the
// decoder) only, then published by `done`.
struct Transfer {
    std::string url;
    Kind kind = Kind::Text;
    size_t cap = 0;
    long connect_timeout_ms = 0;
    long total_timeout_ms = 0;
    long max_redirects = 0;
    PictureLimits limits;

    std::atomic<bool> done{false};       // release-stored last, after the results
    std::atomic<bool> abandoned{false};  // the owner dropped it: stop as soon as possible
    std::atomic<float> progress{0.0f};   // below 1 until the body is complete

    std::string error;
    long status = 0;
    std::vector<unsigned char> body;
    size_t received = 0;
    std::shared_ptr<const Image> image;  // Kind::Image: set by the decoder
    std::string image_error;
    std::thread::id decoded_on;

    // The transfer's outcome, not yet visible to the owner.
    void record(std::string why, long http_status, bool ok) {
        error = std::move(why);
        status = http_status;
        if (!ok) {
            std::vector<unsigned char>().swap(body);  // never hand out half a body
            image.reset();
            image_error = error;
        } else if (kind == Kind::Text) {
            image_error = "not fetched as a picture";
        }
        progress.store(ok ? 1.0f : std::min(progress.load(std::memory_order_relaxed), 0.999f),
                       std::memory_order_relaxed);
    }

    void publish() { done.store(true, std::memory_order_release); }

    void finish(std::string why, long http_status, bool ok) {
        record(std::move(why), http_status, ok);
        publish();
    }
};

}  // namespace detail

using detail::Transfer;

namespace {

const std::string kEmptyText;
const std::vector<unsigned char> kEmptyBytes;

struct EasyDeleter {
    void operator()(CURL* e) const { curl_easy_cleanup(e); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

// One transfer in flight on the worker.
struct Active {
    std::shared_ptr<Transfer> t;
    EasyHandle easy;
    char errbuf[CURL_ERROR_SIZE] = {};
    std::string abort_reason;   // why a callback stopped the transfer
    bool length_checked = false;
    curl_off_t length = -1;     // announced body length, -1 when unknown
};

std::string cap_text(size_t cap) { return "body larger than " + std::to_string(cap) + " bytes"; }

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* a = static_cast<Active*>(user);
    Transfer& t = *a->t;
    const size_t len = size * count;
    if (t.abandoned.load(std::memory_order_relaxed)) {
        a->abort_reason = "cancelled";
        return 0;
    }
    if (!a->length_checked) {
        // Refuse an announced length over the cap before taking any of it.
        a->length_checked = true;
        curl_easy_getinfo(a->easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &a->length);
        if (a->length > 0 && static_cast<unsigned long long>(a->length) > t.cap) {
            t.received += len;
            a->abort_reason = cap_text(t.cap);
            return 0;
        }
    }
    t.received += len;
    // The cap holds whether or not a length was announced: stop the moment it is passed.
    if (len > t.cap - t.body.size()) {
        a->abort_reason = cap_text(t.cap);
        return 0;
    }
    t.body.insert(t.body.end(), data, data + len);
    if (a->length > 0) {
        float p = static_cast<float>(static_cast<double>(t.body.size()) / static_cast<double>(a->length));
        t.progress.store(std::min(p, 0.999f), std::memory_order_relaxed);
    }
    return len;
}

std::string with_detail(const char* what, const char* detail) {
    std::string s = what;
    if (detail && *detail) {
        s += " (";
        s += detail;
        s += ")";
    }
    return s;
}

// A short reason in the game's terms, with curl's own words for the details.
std::string describe(CURLcode rc, const Active& a, long status) {
    const char* detail = a.errbuf[0] ? a.errbuf : curl_easy_strerror(rc);
    switch (rc) {
        case CURLE_HTTP_RETURNED_ERROR:
            return "HTTP " + std::to_string(status);
        case CURLE_WRITE_ERROR:
        case CURLE_ABORTED_BY_CALLBACK:
            if (!a.abort_reason.empty()) return a.abort_reason;
            return with_detail("download stopped", detail);
        case CURLE_COULDNT_CONNECT:
            return with_detail("connection refused or unreachable", detail);
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return with_detail("host not found", detail);
        case CURLE_OPERATION_TIMEDOUT:
            return with_detail("timed out", detail);
        case CURLE_PARTIAL_FILE:
            return with_detail("body cut short", detail);
        case CURLE_TOO_MANY_REDIRECTS:
            return with_detail("too many redirects", detail);
        case CURLE_UNSUPPORTED_PROTOCOL:
            return with_detail("only http and https are fetched", detail);
        case CURLE_GOT_NOTHING:
            return with_detail("empty reply from server", detail);
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
            return with_detail("connection lost", detail);
        default:
            return with_detail("download failed", detail);
    }
}

// Checks an address before any network use: http or https, nothing else.
std::string check_address(const std::string& url) {
    CURLU* u = curl_url();
    if (!u) return "out of memory";
    std::string why;
    char* scheme = nullptr;
    // Any scheme parses here, so that the refusal can name it.
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK ||
        curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK || !scheme) {
        why = "malformed address \"" + url + "\"";
    } else if (std::strcmp(scheme, "http") != 0 && std::strcmp(scheme, "https") != 0) {
        why = std::string("only http and https are fetched, not ") + scheme + ":";
    }
    curl_free(scheme);
    curl_url_cleanup(u);
    return why;
}

// Owns the worker thread and its multi handle. Created once and never destroyed, so
// downloads released late at exit still find it; an exit guard stops the worker.
class Service {
public:
    void submit(std::shared_ptr<Transfer> t) {
        std::lock_guard lock(mutex_);
        if (exiting_) {
            t->finish("network shut down", 0, false);
            return;
        }
        if (!running_ && !start_locked()) {
            t->finish("could not start the download worker", 0, false);
            return;
        }
        queue_.push_back(std::move(t));
        curl_multi_wakeup(multi_);
    }

    // Makes the worker look at its transfers now (a download was dropped).
    void wake() {
        std::lock_guard lock(mutex_);
        if (running_) curl_multi_wakeup(multi_);
    }

    void shutdown(bool exiting) {
        std::thread worker, decoder;
        {
            std::lock_guard lock(mutex_);
            if (exiting) exiting_ = true;
            if (!running_) return;
            stopping_ = true;
            curl_multi_wakeup(multi_);
            worker = std::move(worker_);
            decoder = std::move(decoder_);
        }
        // The worker first: once it is gone nothing more joins the decoder's queue.
        worker.join();
        {
            std::lock_guard lock(decode_mutex_);
            decode_stopping_ = true;
        }
        decode_wake_.notify_all();
        decoder.join();
        CURLM* multi = nullptr;
        {
            std::lock_guard lock(mutex_);
            running_ = false;
            stopping_ = false;
            multi = std::exchange(multi_, nullptr);
        }
        {
            std::lock_guard lock(decode_mutex_);
            decode_stopping_ = false;
        }
        curl_multi_cleanup(multi);
    }

private:
    struct ExitGuard {
        ~ExitGuard();
    };

    bool start_locked() {
        // curl's global set-up once per process; the guard is made after it so that it
        // stops the worker before the TLS library's own exit clean-up runs.
        static const bool curl_ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        static ExitGuard guard;
        (void)guard;
        if (!curl_ready) return false;
        multi_ = curl_multi_init();
        if (!multi_) return false;
        running_ = true;
        worker_ = std::thread([this] { run(); });
        decoder_ = std::thread([this] { decode_pictures(); });
        return true;
    }

    // Picture bodies that arrived whole wait here for the decoder thread.
    void hand_to_decoder(std::shared_ptr<Transfer> t) {
        {
            std::lock_guard lock(decode_mutex_);
            decode_queue_.push_back(std::move(t));
        }
        decode_wake_.notify_one();
    }

    void decode_pictures() {
        for (;;) {
            std::shared_ptr<Transfer> t;
            {
                std::unique_lock lock(decode_mutex_);
                decode_wake_.wait(lock, [&] { return decode_stopping_ || !decode_queue_.empty(); });
                if (decode_stopping_) {
                    // Shut down before their turn came: cancelled like any other download in flight.
                    for (auto& waiting : decode_queue_) waiting->finish("cancelled", 0, false);
                    decode_queue_.clear();
                    return;
                }
                t = std::move(decode_queue_.front());
                decode_queue_.pop_front();
            }
            if (t->abandoned.load(std::memory_order_relaxed)) {
                t->finish("cancelled", 0, false);  // nobody would look at the picture
                continue;
            }
            PictureResult r = decode_picture(t->body, t->limits);
            t->image = std::move(r.image);
            t->image_error = std::move(r.error);
            t->decoded_on = std::this_thread::get_id();
            t->publish();
        }
    }

    void run() {
        std::vector<std::unique_ptr<Active>> active;
        for (;;) {
            std::vector<std::shared_ptr<Transfer>> incoming;
            bool stop;
            {
                std::lock_guard lock(mutex_);
                incoming.swap(queue_);
                stop = stopping_;
            }
            if (stop) {
                for (auto& t : incoming) t->finish("cancelled", 0, false);
                for (auto& a : active) end(*a, "cancelled", false);
                return;
            }
            for (auto& t : incoming) {
                if (t->abandoned.load(std::memory_order_relaxed)) {
                    t->finish("cancelled", 0, false);
                    continue;
                }
                if (auto a = begin(std::move(t))) active.push_back(std::move(a));
            }
            // Downloads nobody holds any more stop here, even if their server is silent.
            std::erase_if(active, [&](const std::unique_ptr<Active>& a) {
                if (!a->t->abandoned.load(std::memory_order_relaxed)) return false;
                end(*a, "cancelled", false);
                return true;
            });

            int still_running = 0;
            curl_multi_perform(multi_, &still_running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                CURL* easy = msg->easy_handle;
                const CURLcode rc = msg->data.result;
                auto it = std::find_if(active.begin(), active.end(),
                                       [&](const std::unique_ptr<Active>& a) { return a->easy.get() == easy; });
                if (it == active.end()) continue;
                complete(**it, rc);
                active.erase(it);
            }
            curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
    }

    std::unique_ptr<Active> begin(std::shared_ptr<Transfer> t) {
        auto a = std::make_unique<Active>();
        a->t = std::move(t);
        a->easy.reset(curl_easy_init());
        CURL* e = a->easy.get();
        if (!e) {
            a->t->finish("could not start the transfer", 0, false);
            return nullptr;
        }
        const Transfer& tr = *a->t;
        curl_easy_setopt(e, CURLOPT_URL, tr.url.c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, tr.max_redirects);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, tr.connect_timeout_ms);
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, tr.total_timeout_ms);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L);
        curl_easy_setopt(e, CURLOPT_USERAGENT, "Skyrun");
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, a->errbuf);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &on_body);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, a.get());
        if (curl_multi_add_handle(multi_, e) != CURLM_OK) {
            a->t->finish("could not start the transfer", 0, false);
            return nullptr;
        }
        return a;
    }

    void complete(Active& a, CURLcode rc) {
        long status = 0;
        curl_easy_getinfo(a.easy.get(), CURLINFO_RESPONSE_CODE, &status);
        // 4xx and 5xx stop at the headers (fail-on-error); a final 1xx or 3xx that was not
        // followed (a redirect without a Location) is not the page asked for either.
        if (rc == CURLE_OK && (status < 200 || status >= 300)) {
            end(a, "HTTP " + std::to_string(status), false, status);
            return;
        }
        if (rc == CURLE_OK) end(a, "", true, status);
        else end(a, describe(rc, a, status), false, status);
    }

    // Takes the transfer off the multi handle, then publishes its result; a picture that
    // arrived whole goes to the decoder first, which publishes it once decoded.
    void end(Active& a, std::string why, bool ok, long status = 0) {
        curl_multi_remove_handle(multi_, a.easy.get());
        a.easy.reset();
        if (ok && a.t->kind == Kind::Image) {
            a.t->record(std::move(why), status, ok);
            hand_to_decoder(std::move(a.t));
        } else {
            a.t->finish(std::move(why), status, ok);
        }
    }

    std::mutex mutex_;
    std::vector<std::shared_ptr<Transfer>> queue_;  // waiting for the worker to pick them up
    std::thread worker_;
    std::thread decoder_;
    CURLM* multi_ = nullptr;  // valid while running_
    bool running_ = false;
    bool stopping_ = false;
    bool exiting_ = false;

    std::mutex decode_mutex_;  // guards the two below
    std::deque<std::shared_ptr<Transfer>> decode_queue_;
    bool decode_stopping_ = false;
    std::condition_variable decode_wake_;
};

Service& service() {
    static Service* s = new Service;  // never destroyed: see Service
    return *s;
}

Service::ExitGuard::~ExitGuard() {
    service().shutdown(true);
    curl_global_cleanup();
}

}  // namespace

Settings& settings() {
    static Settings s;
    return s;
}

Download::Download(std::shared_ptr<detail::Transfer> transfer) : transfer_(std::move(transfer)) {}

Download::~Download() {
    if (!transfer_->done.load(std::memory_order_acquire)) {
        transfer_->abandoned.store(true, std::memory_order_relaxed);
        service().wake();
    }
}

bool Download::ended() const { return transfer_->done.load(std::memory_order_acquire); }

bool Download::is_done() const { return held_ ? published_ : ended(); }

float Download::progress() const {
    if (is_done()) return transfer_->progress.load(std::memory_order_relaxed);
    return std::min(transfer_->progress.load(std::memory_order_relaxed), 0.999f);
}

const std::string& Download::url() const { return transfer_->url; }

const std::string& Download::error() const {
    if (!is_done()) return kEmptyText;
    return error_told_ ? *error_told_ : transfer_->error;
}

long Download::status() const { return is_done() ? transfer_->status : 0; }

const std::vector<unsigned char>& Download::bytes() const {
    return is_done() ? transfer_->body : kEmptyBytes;
}

size_t Download::bytes_received() const { return is_done() ? transfer_->received : 0; }

const std::string& Download::text() const {
    if (!is_done()) return kEmptyText;
    if (!text_made_) {
        text_.assign(transfer_->body.begin(), transfer_->body.end());
        text_made_ = true;
    }
    return text_;
}

std::shared_ptr<const Image> Download::image() const { return is_done() ? transfer_->image : nullptr; }

const std::string& Download::image_error() const {
    static const std::string not_yet = "download not complete";
    if (!is_done()) return not_yet;
    // A failed transfer's picture error is its error, told as the replay tells it.
    if (error_told_ && !transfer_->error.empty()) return *error_told_;
    return transfer_->image_error;
}

std::thread::id detail::decoded_on(const Download& d) {
    return d.is_done() ? d.transfer_->decoded_on : std::thread::id();
}

std::shared_ptr<Download> get(const std::string& url, Kind kind) {
    const Settings& s = settings();
    auto t = std::make_shared<Transfer>();
    t->url = url;
    t->kind = kind;
    t->cap = kind == Kind::Image ? s.max_image_bytes : s.max_text_bytes;
    t->limits.max_side = s.max_image_side;
    t->limits.max_pixels = s.max_image_pixels;
    t->limits.max_kept_side = s.max_kept_side;
    t->connect_timeout_ms = s.connect_timeout_ms;
    t->total_timeout_ms = s.total_timeout_ms;
    t->max_redirects = s.max_redirects;
    auto d = std::make_shared<Download>(t);
    // While a game runs, what arrives reaches it at the start of a frame.
    if (engine::Engine::exists()) engine::Engine::current().subsystem<Arrivals>().add(d);
    if (s.offline) t->finish("offline (the run was started with --offline)", 0, false);
    else if (std::string why = check_address(url); !why.empty()) t->finish(std::move(why), 0, false);
    else service().submit(std::move(t));
    return d;
}

void shutdown() { service().shutdown(false); }

}  // namespace engine::net
