/*
 * Implements the base device behaviour, a variant that records its calls, and the holder of the
 * one current platform. The base setters merely store state that the getters hand back to whoever
 * polls them. The recording overrides, open_url aside, append a line to calls_ and then run the
 * base version, so the record and the state agree. Both open_url versions here go through
 * check_url first, which logs a refusal with the text escaped.
 */
#include "engine/platform/platform.h"

#include <cctype>
#include <cstdio>

#include "engine/core/log.h"

namespace engine {

std::string_view runtime_platform_name(RuntimePlatform p) {
    switch (p) {
        case RuntimePlatform::Android: return "android";
        case RuntimePlatform::IPhone: return "iphone";
        case RuntimePlatform::Other: break;
    }
    return "other";
}

std::string escape_for_log(std::string_view text) {
    std::string out;
    // Reading bytes as unsigned char keeps those from 0x80 up, such as UTF-8 sequences, out of the
    // c < 0x20 test, where a signed char would be negative. They pass through unchanged, while a
    // newline becomes \x0a and a quote \x22.
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f || c == '"' || c == '\\') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

namespace {

std::string_view style_name(ActivityIndicatorStyle s) {
    switch (s) {
        case ActivityIndicatorStyle::Large: return "large";
        case ActivityIndicatorStyle::Small: return "small";
        case ActivityIndicatorStyle::White: break;
    }
    return "white";
}

// Only text is lowered, so prefix must be given in lowercase: an uppercase letter in it would
// never match. The size test keeps text[i] in range.
bool starts_with_nocase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

Platform::~Platform() = default;

RuntimePlatform Platform::runtime_platform() const { return RuntimePlatform::Other; }
std::string Platform::bundle_identifier() const { return "com.skyrun.game"; }
std::string Platform::product_name() const { return "Skyrun"; }

bool Platform::is_openable_url(std::string_view url) {
    // Becomes the index just past the scheme, 8 or 7. In the host test below the size comparison
    // must come first: when nothing follows the scheme, url[rest] would read past the end of the
    // view.
    size_t rest = 0;
    if (starts_with_nocase(url, "https://"))
        rest = 8;
    else if (starts_with_nocase(url, "http://"))
        rest = 7;
    else
        return false;
    // "http://" alone or "http:///path" names no host.
    if (url.size() == rest || url[rest] == '/' || url[rest] == '?' || url[rest] == '#') return false;
    // A real url carries spaces and control characters percent-encoded; raw ones mean the
    // text was pasted together from something else.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

bool Platform::check_url(const std::string& url) {
    if (is_openable_url(url)) return true;
    log_error("platform: refused to open \"" + escape_for_log(url) +
              "\": only http:// and https:// urls without spaces are opened");
    return false;
}

bool Platform::open_url(const std::string& url) {
    if (!check_url(url)) return false;
    log_error("platform: no browser on this platform to open " + url);
    return false;
}

// Only raises a flag, and no method lowers it, so a platform once asked to quit reports that for
// its whole life.
void Platform::quit() { quit_requested_ = true; }

void Platform::set_activity_indicator_style(ActivityIndicatorStyle style) { indicator_style_ = style; }
void Platform::start_activity_indicator() { indicator_running_ = true; }
void Platform::stop_activity_indicator() { indicator_running_ = false; }
void Platform::set_screen_sleep_timeout(int seconds_or_never) { sleep_timeout_ = seconds_or_never; }

// ---- RecordingPlatform ----

bool RecordingPlatform::open_url(const std::string& url) {
    if (!check_url(url)) {
        calls_.push_back("open_url refused " + url);
        return false;
    }
    calls_.push_back("open_url " + url);
    opened_urls_.push_back(url);
    log("platform: open url " + url);
    return true;
}

void RecordingPlatform::quit() {
    calls_.push_back("quit");
    ++quit_count_;
    // Without the base call the quit would be counted but quit_requested() would stay false, and
    // the frame loop would run on.
    Platform::quit();
}

void RecordingPlatform::set_activity_indicator_style(ActivityIndicatorStyle style) {
    calls_.push_back("set_activity_indicator_style " + std::string(style_name(style)));
    Platform::set_activity_indicator_style(style);
}

void RecordingPlatform::start_activity_indicator() {
    calls_.push_back("start_activity_indicator");
    ++indicator_starts_;
    Platform::start_activity_indicator();
}

void RecordingPlatform::stop_activity_indicator() {
    calls_.push_back("stop_activity_indicator");
    Platform::stop_activity_indicator();
}

void RecordingPlatform::set_screen_sleep_timeout(int seconds_or_never) {
    calls_.push_back("set_screen_sleep_timeout " + std::to_string(seconds_or_never));
    Platform::set_screen_sleep_timeout(seconds_or_never);
}

// ---- the current platform ----

namespace {
std::unique_ptr<Platform>& current_platform() {
    static std::unique_ptr<Platform> current = std::make_unique<RecordingPlatform>();
    return current;
}
}  // namespace

Platform& platform() { return *current_platform(); }

void set_platform(std::unique_ptr<Platform> p) {
    // The assignment destroys the previous platform, so a reference obtained from platform() must
    // not be kept across this call. Null is swapped for a new recorder because platform()
    // dereferences the pointer unchecked.
    current_platform() = p ? std::move(p) : std::make_unique<RecordingPlatform>();
}

}  // namespace engine
