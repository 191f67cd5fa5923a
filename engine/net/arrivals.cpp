/*
 * Keeps a numbered list of weak references to started downloads and publishes from it once per
 * input phase. Live, it publishes whatever has ended and notes each outcome for the recorder;
 * after replay() it works through the expected arrivals instead, blocking on each and comparing
 * digests. arrival_event() writes the text that arrival_from_event() takes apart, so the two must
 * change together.
 */
#include "engine/net/arrivals.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <thread>

#include "engine/core/recording.h"
#include "engine/net/download.h"

namespace engine::net {

std::uint64_t Arrivals::add(const std::shared_ptr<Download>& d) {
    // Held before the transfer is submitted, so even one that fails at once stays unseen until
    // publish().
    d->hold_until_published();
    waiting_.push_back({next_, d});
    return next_++;
}

namespace {

void publish_and_note(Download& d, std::uint64_t number) {
    // Publishing comes first: until then a held download reports status 0 and no body or error,
    // and the digest would describe that.
    d.publish();
    if (InputRecorder* r = input_recorder()) r->note(arrival_event(d, number));
}

}  // namespace

void Arrivals::input_phase() {
    if (replaying_) {
        // Taken out of the member so each list serves one frame only; a frame without a new
        // replay() call publishes nothing.
        std::vector<Arrival> expected = std::move(expected_);
        expected_.clear();
        for (const Arrival& a : expected) {
            // A failure is final: no later arrival is published, in this frame or the next ones.
            if (!failure_.empty()) return;
            auto it = waiting_.begin();
            while (it != waiting_.end() && it->number != a.number) ++it;
            std::shared_ptr<Download> d = it == waiting_.end() ? nullptr : it->download.lock();
            if (!d || d->url() != a.url) {
                failure_ = "the download of " + a.url + " arrived when recorded but was not started in the replay";
                return;
            }
            // The network may answer later this time: the frame waits for it, as long as a
            // transfer may take at most.
            const auto limit = std::chrono::steady_clock::now() +
                               std::chrono::milliseconds(settings().connect_timeout_ms + settings().total_timeout_ms + 5000);
            while (!d->ended() && std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (!d->ended()) {
                failure_ = "the download of " + a.url + " did not end in the replay";
                return;
            }
            d->publish();
            waiting_.erase(it);
            if (outcome_digest(*d) != a.digest) {
                failure_ = "the download of " + a.url + " ended otherwise than when recorded (" +
                           (d->error().empty() ? "status " + std::to_string(d->status()) : d->error()) + ")";
                return;
            }
            // The same failure, told as the recorded run was told it.
            d->replace_error(a.error);
        }
        return;
    }
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        std::shared_ptr<Download> d = it->download.lock();
        if (!d) {
            it = waiting_.erase(it);  // dropped before it ended: it never arrives
        } else if (d->ended()) {
            publish_and_note(*d, it->number);
            it = waiting_.erase(it);
        } else {
            ++it;
        }
    }
}

void Arrivals::replay(std::vector<Arrival> expected) {
    // Nothing here clears this flag, so live arrivals do not resume after the first call.
    replaying_ = true;
    expected_ = std::move(expected);
}

std::string outcome_digest(const Download& d) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&](const unsigned char* p, size_t n) {
        for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
        // Ends each part with an extra byte, so that "20" then "0x" does not hash like "200" then
        // "x".
        h = (h ^ 0xFF) * 1099511628211ull;
    };
    const std::string status = std::to_string(d.status());
    mix(reinterpret_cast<const unsigned char*>(status.data()), status.size());
    const std::string& error = d.error();
    // "timed out (details)" counts as "timed out"; with no bracket, find() gives npos and the
    // whole text is kept.
    const std::string reason = error.substr(0, error.find(" ("));
    mix(reinterpret_cast<const unsigned char*>(reason.data()), reason.size());
    mix(d.bytes().data(), d.bytes().size());
    char buf[17];
    // Zero-padded to 16 digits, the fixed width arrival_from_event() relies on.
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

InputEvent arrival_event(const Download& d, std::uint64_t number) {
    return {InputEventKind::NetArrived, d.url(), outcome_digest(d) + " " + d.error(), static_cast<int>(number), {}};
}

bool arrival_from_event(const InputEvent& e, Arrival& out) {
    // The shortest valid text is 17 characters, the digest and its blank, as a successful download
    // has no error. Numbers start at 1, so 0 and below are refused.
    if (e.kind != InputEventKind::NetArrived || !e.arg || *e.arg < 1 || e.b.size() < 17 || e.b[16] != ' ') return false;
    for (size_t i = 0; i < 16; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(e.b[i]))) return false;
    out.number = static_cast<std::uint64_t>(*e.arg);
    out.url = e.a;
    out.digest = e.b.substr(0, 16);
    out.error = e.b.substr(17);
    return true;
}

}  // namespace engine::net
