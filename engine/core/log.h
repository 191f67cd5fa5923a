// Debug log: plain text lines, captured for tests and the headless report.
//
//   log(text)          an ordinary line (the debug log: shown with --log)
//   log_warning(text)  something the player should hear of (a file or value passed over)
//   log_error(text)    an error line (engine faults, bad content)
//
// Engine lines name their subsystem ("scene: ...", "net: ..."); the game's own lines
// are the texts its scripts were written with. Valid from any thread: lines logged off
// the main thread are stamped with the frame that is current when they are written.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct LogEntry {
    int64_t frame = 0;   // frame counter when written
    double time = 0;     // scaled game time when written
    std::string text;
    bool error = false;
    bool warning = false;
};

// Which lines also go to standard error as they are written.
enum class LogEcho {
    None,      // --quiet, and tests: the capture only
    Problems,  // the game's default: warnings and errors, "skyrun: warning: ..."
    All,       // --log: every line
};

class Log {
public:
    void write(std::string_view text, bool error, bool warning = false);

    // Standard error echo; none by default (the executable picks one from its options).
    void set_echo(LogEcho echo) { echo_ = echo; }
    // Keep lines in memory (tests, headless report); on by default.
    void set_capture(bool on) { capture_ = on; }

    // Copy of every captured line so far.
    std::vector<LogEntry> entries() const;
    // Texts only, in order: convenient for tests.
    std::vector<std::string> texts() const;
    // True when some captured line contains `needle`.
    bool contains(std::string_view needle) const;
    void clear();

    // Called with every line as it is written (the runner's --until-log uses this).
    void set_listener(std::function<void(const LogEntry&)> fn) { listener_ = std::move(fn); }

    // Stamp source: the engine sets this so lines carry frame and game time.
    void set_clock(std::function<void(int64_t&, double&)> fn) { clock_ = std::move(fn); }

private:
    mutable std::mutex mutex_;
    std::vector<LogEntry> entries_;
    LogEcho echo_ = LogEcho::None;
    bool capture_ = true;
    std::function<void(const LogEntry&)> listener_;
    std::function<void(int64_t&, double&)> clock_;
};

// The process-wide log (one per run of the game).
Log& debug_log();

void log(std::string_view text);
void log_warning(std::string_view text);
void log_error(std::string_view text);

}  // namespace engine
