// A real HTTP server on 127.0.0.1 for download tests, on a port of its own.
//
//   TestHttpServer srv;                          listening once constructed
//   srv.serve_text("/feed.xml", "<games/>");     routes can be added at any time
//   auto dl = engine::net::get(srv.url("/feed.xml"));
//
//   on_get(path, fn)             any handler of your own (exact path)
//   serve_text / serve_bytes     a fixed body
//   serve_status(path, code)     an error status with a short body
//   serve_slow(...)              a body sent in pieces with a pause between them
//   serve_held(...) + release()  part of a body, the rest only once the test says so
//   serve_cut_short(...)         announces more than it sends, then closes
//   serve_hang(path)             accepts and never answers (until the server stops)
//   serve_huge(...)              a big streamed body, never held in memory
//   serve_redirect(...)          one redirect; serve_redirect_chain(...) several
//   hits(path), bytes_sent(path), broken(path)   what the server saw and sent
//
// The destructor wakes every waiting handler before it stops the server, so a hanging
// route never holds a test up for long. Each connection serves one request, so no idle
// keep-alive connection delays the stop either.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace skyrun_test {

class TestHttpServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by `path` (which starts with '/').
    std::string url(const std::string& path) const;

    // Routes by exact path (no query); unknown paths answer 404. Safe while running.
    void on_get(const std::string& path, Handler fn);

    void serve_text(const std::string& path, const std::string& body,
                    const std::string& content_type = "text/plain");
    void serve_bytes(const std::string& path, const std::string& body,
                     const std::string& content_type = "application/octet-stream");
    void serve_status(const std::string& path, int status, const std::string& body = "error");
    // `body` in pieces of `piece` bytes with `pause` between them (chunked, no length).
    void serve_slow(const std::string& path, const std::string& body, size_t piece,
                    std::chrono::milliseconds pause);
    // Announces all of `body`, sends its first `first` bytes, and the rest only after
    // release(path) (or nothing more, if the server stops first).
    void serve_held(const std::string& path, const std::string& body, size_t first);
    void release(const std::string& path);
    // Announces `announced` bytes, sends the first `sent` of them, then drops the line.
    void serve_cut_short(const std::string& path, size_t announced, size_t sent);
    // Takes the request and answers nothing until the server stops.
    void serve_hang(const std::string& path);
    // `size` bytes of filler, with a Content-Length or chunked without one.
    void serve_huge(const std::string& path, size_t size, bool announce_length);
    void serve_redirect(const std::string& path, const std::string& location, int status = 302);
    // `prefix`1 -> `prefix`2 -> ... -> `prefix`<count> -> `target`: `count` redirects
    // from url(prefix + "1").
    void serve_redirect_chain(const std::string& prefix, int count, const std::string& target);

    int hits(const std::string& path) const;
    size_t bytes_sent(const std::string& path) const;   // body bytes of streamed routes
    // Streamed responses to `path` that broke off because the client went away.
    int broken(const std::string& path) const;

    // Wait (up to `limit`) until `path` has had at least `n` requests / broken responses.
    bool wait_for_hits(const std::string& path, int n,
                       std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    bool wait_for_broken(const std::string& path, int n,
                         std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

    // True once the server is stopping: long handlers poll this (or wait_stop()).
    bool stopping() const { return stopping_.load(); }
    // Sleeps up to `d`, returning early (true) when the server stops.
    bool wait_stop(std::chrono::milliseconds d) const;

private:
    struct Stats {
        std::atomic<int> hits{0};
        std::atomic<size_t> sent{0};
        std::atomic<int> broken{0};
        bool released = false;  // serve_held: guarded by mutex_
    };
    Stats& stats(const std::string& path);

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable stop_cv_;
    std::map<std::string, Handler> routes_;
    std::map<std::string, std::unique_ptr<Stats>> stats_;
};

// A port on 127.0.0.1 where nothing listens: held bound (so no one else takes it) but
// never listening, so a connection is refused at once.
class ClosedPort {
public:
    ClosedPort();
    ~ClosedPort();
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;
    int port() const { return port_; }
    std::string url(const std::string& path) const;

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace skyrun_test
