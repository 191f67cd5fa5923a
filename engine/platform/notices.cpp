/*
 * Keeps a bounded queue with the newest notice at the back. Posting appends or renews that one,
 * and showing looks at it alone, so an older notice does not return when a newer one expires.
 */
#include "engine/platform/notices.h"

#include "engine/platform/platform.h"
#include "engine/core/utf8.h"

namespace engine {

void Notices::post(std::string text) {
    // A notice names paths the player chose: shown as UTF-8 whatever the folder is called.
    text = valid_utf8(text);
    // Only neighbours merge: A, A is one entry with repeats 2, but A, B, A is three.
    if (!notices_.empty() && notices_.back().text == text) {
        ++notices_.back().repeats;
        notices_.back().shown_from = -1;
        return;
    }
    notices_.push_back(Notice{std::move(text)});
    while (notices_.size() > kMaxKept) notices_.pop_front();
}

const Notice* Notices::showing(double now) {
    if (notices_.empty()) return nullptr;
    Notice& n = notices_.back();
    // First asked at 10, it stays up until just before 16.
    if (n.shown_from < 0 || now < n.shown_from) n.shown_from = now;
    return now - n.shown_from < kNoticeSeconds ? &n : nullptr;
}

std::vector<std::string> Notices::texts() const {
    std::vector<std::string> out;
    out.reserve(notices_.size());
    for (const Notice& n : notices_) out.push_back(n.text);
    return out;
}

Notices& notices() {
    static Notices board;
    return board;
}

void notify(std::string text) { notices().post(std::move(text)); }

void Platform::notify(std::string text) { engine::notify(std::move(text)); }

}  // namespace engine
