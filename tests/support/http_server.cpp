/*
 * Runs an httplib server on a loopback port in a thread of its own and answers GET requests
 * through one catch-all handler that looks the path up in a route table. The serve functions build
 * handlers and store them with on_get, so routes can change between requests. Streamed handlers
 * count bytes and broken writes in a per-path Stats record, which tests read or poll from their
 * own thread. One mutex guards both maps and the release flags, and one condition variable wakes
 * handlers waiting for a release or for shutdown. ClosedPort stands apart and only reserves a
 * port.
 */
#include "http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace skyrun_test {

namespace {

// httplib listens with a backlog of 5: a burst of connections overflows it, the kernel
// drops the extra handshakes and the client retries a second later. Find our listening
// socket by its port and widen the backlog.
void widen_backlog(int port) {
    // Descriptors are handed out lowest first, so probing small numbers finds the socket. Numbers
    // that are closed or are not sockets make getsockopt fail and are skipped. Calling listen()
    // again on a listening socket just updates its backlog.
    for (int fd = 0; fd < 4096; ++fd) {
        int listening = 0;
        socklen_t optlen = sizeof listening;
        if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &optlen) != 0 || !listening) continue;
        sockaddr_in addr{};
        socklen_t len = sizeof addr;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || addr.sin_family != AF_INET ||
            ntohs(addr.sin_port) != port)
            continue;
        ::listen(fd, SOMAXCONN);
        return;
    }
}

// Filler for streamed bodies: one block, reused for every piece sent.
const std::string& filler() {
    // Built once and never changed, so handler threads share it without a lock.
    static const std::string block(64 * 1024, 'x');
    return block;
}

}  // namespace

TestHttpServer::TestHttpServer() {
    // One request per connection: an idle keep-alive connection would hold stop() for
    // the keep-alive time-out.
    server_.set_keep_alive_max_count(1);
    server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        // The handler is copied out and called without the lock: it may block in wait_stop(),
        // which takes the same mutex. The copy also survives on_get() replacing the route
        // meanwhile.
        Handler fn;
        {
            std::lock_guard lock(mutex_);
            auto it = routes_.find(req.path);
            if (it != routes_.end()) fn = it->second;
        }
        // stats() locks mutex_ itself, so this must stay outside the block above. Counting before
        // the handler runs lets wait_for_hits() see a request that is never answered; unknown
        // paths count too.
        stats(req.path).hits++;
        if (fn) {
            fn(req, res);
        } else {
            res.status = 404;
            res.set_content("no such page", "text/plain");
        }
    });
    // Binding happens before the thread starts, so url() has its port as soon as the constructor
    // returns.
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("test http server: could not bind 127.0.0.1");
    widen_backlog(port_);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() only takes effect once the accept loop runs.
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TestHttpServer::~TestHttpServer() {
    {
        // Setting the flag under the mutex keeps a waiter from testing it, missing the notify
        // below and then going to sleep.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stop_cv_.notify_all();
    server_.stop();
    // The thread uses server_ and the handlers use the maps, so it must end before the members are
    // destroyed.
    thread_.join();
}

std::string TestHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void TestHttpServer::on_get(const std::string& path, Handler fn) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(fn);
}

// Makes the record on first use. Records are held by pointer and never erased, so the reference
// stays valid after the lock is dropped and handlers may keep its address.
TestHttpServer::Stats& TestHttpServer::stats(const std::string& path) {
    std::lock_guard lock(mutex_);
    auto& s = stats_[path];
    if (!s) s = std::make_unique<Stats>();
    return *s;
}

int TestHttpServer::hits(const std::string& path) const {
    std::lock_guard lock(mutex_);
    // A plain find, unlike stats(), so asking about a path that was never requested gives 0
    // without adding a record.
    auto it = stats_.find(path);
    return it == stats_.end() ? 0 : it->second->hits.load();
}

size_t TestHttpServer::bytes_sent(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = stats_.find(path);
    return it == stats_.end() ? 0 : it->second->sent.load();
}

int TestHttpServer::broken(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = stats_.find(path);
    return it == stats_.end() ? 0 : it->second->broken.load();
}

namespace {
template <class F>
bool poll_until(F done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // limit of zero.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
}  // namespace

bool TestHttpServer::wait_for_hits(const std::string& path, int n, std::chrono::milliseconds limit) const {
    return poll_until([&] { return hits(path) >= n; }, limit);
}

bool TestHttpServer::wait_for_broken(const std::string& path, int n, std::chrono::milliseconds limit) const {
    return poll_until([&] { return broken(path) >= n; }, limit);
}

bool TestHttpServer::wait_stop(std::chrono::milliseconds d) const {
    std::unique_lock lock(mutex_);
    // The predicate makes this return at once when the server is already stopping and ignores
    // spurious wake-ups. The mutex is free during the wait.
    return stop_cv_.wait_for(lock, d, [this] { return stopping_.load(); });
}

void TestHttpServer::serve_text(const std::string& path, const std::string& body,
                                const std::string& content_type) {
    on_get(path, [body, content_type](const httplib::Request&, httplib::Response& res) {
        res.set_content(body, content_type);
    });
}

void TestHttpServer::serve_bytes(const std::string& path, const std::string& body,
                                 const std::string& content_type) {
    serve_text(path, body, content_type);
}

void TestHttpServer::serve_status(const std::string& path, int status, const std::string& body) {
    on_get(path, [status, body](const httplib::Request&, httplib::Response& res) {
        res.status = status;
        res.set_content(body, "text/plain");
    });
}

void TestHttpServer::serve_slow(const std::string& path, const std::string& body, size_t piece,
                                std::chrono::milliseconds pause) {
    Stats* st = &stats(path);
    on_get(path, [this, st, body, piece, pause](const httplib::Request&, httplib::Response& res) {
        // httplib calls the provider after this handler has returned, so the provider keeps its
        // own copy of the body.
        res.set_content_provider(
            body.size(), "text/plain",
            [this, st, body, piece, pause](size_t offset, size_t length, httplib::DataSink& sink) {
                // No pause comes before the first piece. A 10-byte body with a piece of 4 goes out
                // as 4, 4 and 2 bytes with two pauses. Returning false abandons the response.
                if (offset > 0 && wait_stop(pause)) return false;
                const size_t n = std::min(piece, length);
                if (!sink.write(body.data() + offset, n)) {
                    st->broken++;
                    return false;
                }
                st->sent += n;
                return true;
            });
    });
}

void TestHttpServer::serve_held(const std::string& path, const std::string& body, size_t first) {
    Stats* st = &stats(path);
    on_get(path, [this, st, body, first](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(
            body.size(), "application/octet-stream",
            [this, st, body, first](size_t offset, size_t length, httplib::DataSink& sink) {
                size_t n = length;
                // The first part is cut exactly at `first`: with 10 bytes and first = 4, the first
                // call sends 4, and the next starts at offset 4, waits, then offers the other 6.
                if (offset < first) {
                    n = std::min(length, first - offset);
                } else {
                    // The lock covers only the wait, so the socket write below never blocks other
                    // requests. Stopping wins over a release.
                    std::unique_lock lock(mutex_);
                    stop_cv_.wait(lock, [&] { return stopping_.load() || st->released; });
                    if (stopping_) return false;
                }
                if (!sink.write(body.data() + offset, n)) {
                    st->broken++;
                    return false;
                }
                st->sent += n;
                return true;
            });
    });
}

void TestHttpServer::release(const std::string& path) {
    // Fetched before locking, because stats() takes the same non-recursive mutex.
    Stats* st = &stats(path);
    {
        std::lock_guard lock(mutex_);
        // The flag is never reset: a release before the request lets the body through without
        // waiting, and so do later requests.
        st->released = true;
    }
    stop_cv_.notify_all();
}

void TestHttpServer::serve_cut_short(const std::string& path, size_t announced, size_t sent) {
    Stats* st = &stats(path);
    on_get(path, [st, announced, sent](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(
            announced, "application/octet-stream",
            [st, sent](size_t offset, size_t length, httplib::DataSink& sink) {
                if (offset >= sent) return false;  // give up: the connection is closed
                // With announced = 200000 and sent = 100000, the writes are 65536 and 34464 bytes,
                // and the next call gives up above. `length` keeps the total within what was
                // announced.
                const size_t n = std::min({length, sent - offset, filler().size()});
                if (!sink.write(filler().data(), n)) {
                    st->broken++;
                    return false;
                }
                st->sent += n;
                return true;
            });
    });
}

void TestHttpServer::serve_hang(const std::string& path) {
    on_get(path, [this](const httplib::Request&, httplib::Response& res) {
        wait_stop(std::chrono::hours(1));
        res.status = 503;
    });
}

void TestHttpServer::serve_huge(const std::string& path, size_t size, bool announce_length) {
    Stats* st = &stats(path);
    // Shared by both kinds of response. Each call sends at most one filler block, so shutdown is
    // noticed between blocks.
    auto piece = [this, st, size](size_t offset, httplib::DataSink& sink) {
        if (offset >= size || stopping()) return false;
        const size_t n = std::min(filler().size(), size - offset);
        if (!sink.write(filler().data(), n)) {
            st->broken++;
            return false;
        }
        st->sent += n;
        return true;
    };
    on_get(path, [size, announce_length, piece](const httplib::Request&, httplib::Response& res) {
        if (announce_length) {
            res.set_content_provider(size, "application/octet-stream",
                                     [piece](size_t offset, size_t, httplib::DataSink& sink) {
                                         return piece(offset, sink);
                                     });
        } else {
            res.set_chunked_content_provider(
                "application/octet-stream", [piece, size](size_t offset, httplib::DataSink& sink) {
                    // Without a length, only done() marks a proper end. This test must come before
                    // piece(), which returns false at the same offset and would break the response
                    // off.
                    if (offset >= size) {
                        sink.done();
                        return true;
                    }
                    return piece(offset, sink);
                });
        }
    });
}

void TestHttpServer::serve_redirect(const std::string& path, const std::string& location, int status) {
    on_get(path, [location, status](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(location, status);
    });
}

void TestHttpServer::serve_redirect_chain(const std::string& prefix, int count, const std::string& target) {
    for (int i = 1; i <= count; ++i) {
        // With prefix "/r" and count 3, /r1 leads to /r2, /r2 to /r3, and /r3 to the target, which
        // is used as given. A count of 0 adds no routes.
        const std::string next = i < count ? url(prefix + std::to_string(i + 1)) : target;
        serve_redirect(prefix + std::to_string(i), next);
    }
}

ClosedPort::ClosedPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port; getsockname() then reads back which one.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        // The destructor does not run when a constructor throws, so the socket is closed here.
        if (fd_ >= 0) ::close(fd_);
        throw std::runtime_error("closed port: could not bind 127.0.0.1");
    }
    port_ = ntohs(addr.sin_port);
}

ClosedPort::~ClosedPort() { ::close(fd_); }

std::string ClosedPort::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

}  // namespace skyrun_test
