/*
 * Turns each message into a LogEntry, echoes it to stderr if the echo setting asks for it, stores
 * it while capturing and passes it to a listener. The free functions at the end all write to one
 * shared Log, and mutex_ guards the stored entries.
 */
#include "engine/core/log.h"

#include <cstdio>

#include "engine/core/utf8.h"

namespace engine {

void Log::write(std::string_view text, bool error, bool warning) {
    LogEntry e;
    if (clock_) clock_(e.frame, e.time);
    // Lines carry paths, keys and titles from outside: the log holds UTF-8 only.
    e.text = valid_utf8(text);
    e.error = error;
    // An error is never also marked as a warning.
    e.warning = warning && !error;
    std::function<void(const LogEntry&)> listener;
    {
        std::lock_guard lock(mutex_);
        if (echo_ == LogEcho::All || (echo_ == LogEcho::Problems && (e.error || e.warning))) {
            // One line a message on the terminal, whatever the text holds.
            std::string line = e.text;
            for (char& c : line)
                if (c == '\n' || c == '\r') c = ' ';
            std::fprintf(stderr, "%s%s\n", e.error ? "skyrun: error: " : e.warning ? "skyrun: warning: " : "", line.c_str());
        }
        if (capture_) entries_.push_back(e);
        // Copied under the lock but called after its release, so a listener can itself log or read
        // entries without this thread still holding mutex_.
        listener = listener_;
    }
    if (listener) listener(e);
}

// Hands out a copy, which later writes cannot change.
std::vector<LogEntry> Log::entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

std::vector<std::string> Log::texts() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& e : entries_) out.push_back(e.text);
    return out;
}

bool Log::contains(std::string_view needle) const {
    std::lock_guard lock(mutex_);
    for (const auto& e : entries_)
        if (e.text.find(needle) != std::string::npos) return true;
    return false;
}

void Log::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

Log& debug_log() {
    // Built on first use, and thread-safe by the language's rules for local statics.
    static Log instance;
    return instance;
}

void log(std::string_view text) { debug_log().write(text, false); }
void log_warning(std::string_view text) { debug_log().write(text, false, true); }
void log_error(std::string_view text) { debug_log().write(text, true); }

}  // namespace engine
