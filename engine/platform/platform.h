// The device the game runs on: app info, the browser, quitting, the activity indicator
// and the screen sleep timeout.
//
//   platform()                      the current platform (a RecordingPlatform until set)
//   set_platform(p)                 install another one (the app installs DesktopPlatform)
//   Platform::is_openable_url(u)    the one rule for urls: http:// or https://, no spaces
//   platform().notify(text)         a notice on screen (see notices.h)
//
//   DesktopPlatform                 Linux desktop: urls go to `xdg-open`, started without a shell
//   RecordingPlatform               tests: remembers every call, opens nothing
//
// Main thread only, like every script that calls it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class RuntimePlatform { Android, IPhone, Other };  // desktop is Other
enum class ActivityIndicatorStyle { Large, Small, White };

// "android", "iphone" or "other" (the headless report and log lines use these).
std::string_view runtime_platform_name(RuntimePlatform p);

// Text from outside (a url the promo feed sent) made safe for one log line: control
// characters, quotes and backslashes as \xNN.
std::string escape_for_log(std::string_view text);

inline constexpr int kScreenNeverSleep = -1;
// The timeout a platform starts with: whatever the desktop itself is set to.
inline constexpr int kScreenSleepSystemSetting = -2;

class Platform {
public:
    virtual ~Platform();

    virtual RuntimePlatform runtime_platform() const;  // Other
    virtual std::string bundle_identifier() const;     // "com.skyrun.game"
    virtual std::string product_name() const;          // "Skyrun"

    // Hands an http or https url to the browser. Anything else is refused with a log line
    // and false. The base platform has no browser: it logs and returns false.
    virtual bool open_url(const std::string& url);
    // True for "http://host..." or "https://host..." (scheme in any case) with no spaces
    // or control characters: the only urls the game ever hands to the outside.
    static bool is_openable_url(std::string_view url);

    // Asks the frame loop to end the run; it reads quit_requested() after each frame.
    virtual void quit();
    bool quit_requested() const { return quit_requested_; }

    virtual void set_activity_indicator_style(ActivityIndicatorStyle style);
    virtual void start_activity_indicator();
    virtual void stop_activity_indicator();
    bool activity_indicator_running() const { return indicator_running_; }
    ActivityIndicatorStyle activity_indicator_style() const { return indicator_style_; }

    // Seconds of idleness before the screen dims, or kScreenNeverSleep.
    virtual void set_screen_sleep_timeout(int seconds_or_never);
    int screen_sleep_timeout() const { return sleep_timeout_; }

    // A one-line notice for the player (engine/platform/notices.h): the same queue whatever
    // the platform, so notices posted before this platform was set are kept.
    void notify(std::string text);

protected:
    // Logs the refusal of a url that fails is_openable_url; returns whether it passed.
    static bool check_url(const std::string& url);

private:
    bool quit_requested_ = false;
    bool indicator_running_ = false;
    ActivityIndicatorStyle indicator_style_ = ActivityIndicatorStyle::Large;
    int sleep_timeout_ = kScreenSleepSystemSetting;
};

// Linux desktop. The indicator and sleep timeout are state the window runtime reads.
class DesktopPlatform : public Platform {
public:
    // Starts `xdg-open URL` with posix_spawnp: the url is one argv element and never
    // reaches a shell. Does not wait for the browser; a background thread reaps the child.
    // False, with a log line, when the url is refused or xdg-open cannot be started.
    bool open_url(const std::string& url) override;

    // The argv open_url spawns: {"xdg-open", url}.
    static std::vector<std::string> open_url_argv(const std::string& url);
};

// Tests and the headless runner: opens nothing, remembers everything.
class RecordingPlatform : public Platform {
public:
    // Applies the url rule; an accepted url is recorded, logged as
    // "platform: open url <url>", and reported as opened.
    bool open_url(const std::string& url) override;
    void quit() override;
    void set_activity_indicator_style(ActivityIndicatorStyle style) override;
    void start_activity_indicator() override;
    void stop_activity_indicator() override;
    void set_screen_sleep_timeout(int seconds_or_never) override;

    const std::vector<std::string>& opened_urls() const { return opened_urls_; }
    int quit_count() const { return quit_count_; }
    int activity_indicator_starts() const { return indicator_starts_; }
    // Every call in order, e.g. "open_url https://a.b", "open_url refused file:///x",
    // "quit", "set_activity_indicator_style large", "start_activity_indicator",
    // "set_screen_sleep_timeout -1".
    const std::vector<std::string>& calls() const { return calls_; }

private:
    std::vector<std::string> opened_urls_;
    std::vector<std::string> calls_;
    int quit_count_ = 0;
    int indicator_starts_ = 0;
};

// The current platform; a RecordingPlatform until set_platform is called.
Platform& platform();
// Replaces the current platform; null puts a fresh RecordingPlatform back.
void set_platform(std::unique_ptr<Platform> p);

}  // namespace engine
