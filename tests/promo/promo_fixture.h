// The promos against a real HTTP server on 127.0.0.1: a feed and its pictures served by
// the test, a recording platform that can pose as any device, and scenes holding the
// interstitial, the banner or the icon.
//
//   PromoKind                          which promo a scene holds; kinds() lists all three
//   feed(count, games)                 feed text; game(n) is game n with picture /img/n.png
//   serve_pictures()                   every /img/<n>.png, requests recorded in order
//   load_promo(kind) / load_all()      a scene with one promo / with all three
//   next_read(kind)                    what makes that promo read the feed again
//   until(pred)                        frames (and a short real sleep) until pred holds
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/net/download.h"
#include "engine/platform/platform.h"
#include "support/engine_fixture.h"
#include "support/http_server.h"

class CrossPromo;
class PromoBanner;
class PromoIcon;

namespace promo_test {

enum class PromoKind { Interstitial, Banner, Icon };

struct KindInfo {
    PromoKind kind;
    const char* name;          // for test names
    const char* error_prefix;  // its feed download error line, before the error text
    const char* own_app_line;  // its line for a picked game that is this app
    const char* own_name;      // how its own further lines begin
};
const KindInfo& info(PromoKind kind);
std::vector<PromoKind> kinds();
std::string kind_name(PromoKind kind);
inline void PrintTo(PromoKind kind, std::ostream* os) { *os << kind_name(kind); }

// A platform that poses as any device and opens nothing.
class TestPlatform : public engine::RecordingPlatform {
public:
    engine::RuntimePlatform device = engine::RuntimePlatform::Other;
    engine::RuntimePlatform runtime_platform() const override { return device; }
};

// This app's bundle identifier, as the recording platform gives it.
inline const std::string kAppId = "com.skyrun.game";

// A PNG of w x h pixels, made in the test.
std::string png_of(int w, int h);
// A well-formed PNG header naming any size, with no valid picture data behind it.
std::string png_header(uint32_t w, uint32_t h);

class PromoTest : public skyrun_test::EngineTest {
protected:
    PromoTest();
    ~PromoTest() override;

    // <game id="n"> titled "Game n", picture url("/img/n.png"), link https://games.example/n.
    std::string game(int n, const std::string& link = "") const;
    // <games> with a <count id="..."> for each of `counts`, then `games`.
    static std::string feed(const std::vector<std::string>& counts, const std::string& games);
    static std::string game_link(int n) { return "https://games.example/" + std::to_string(n); }

    // Every /img/<n>.png for n in 1..9 answers a small PNG; requests are recorded.
    void serve_pictures();
    // Game numbers whose pictures were asked for, in order.
    std::vector<int> pictures_asked() const;

    // A scene holding one promo, reading the feed at `feed_path` on the test server (or
    // at `feed_path` itself when it is a whole address).
    // Interstitial: "PromoCanvas" (canvas, order 2) / "Promo" (CrossPromo, group) with
    // "_t8t_title" and "_promo512" below. Banner: "Banner" with "Title" and "Image" below.
    // Icon: "Icon" likewise. `roots_before` / `roots_after`: more root objects as JSON.
    void load_promo(PromoKind kind, const std::string& feed_path = "/feed.xml",
                    const std::string& roots_before = "", const std::string& roots_after = "");
    // One scene with all three, reading the same feed.
    void load_all(const std::string& feed_path = "/feed.xml");
    static std::string promo_json(PromoKind kind, const std::string& feed_url);

    CrossPromo& cross();
    PromoBanner& banner();
    PromoIcon& icon();
    double pick(PromoKind kind) const;
    // Starts that promo's next read as a player would: the interstitial's request, the
    // banner's or icon's tap.
    void next_read(PromoKind kind);
    // Hidden: opacity 0 (and, for the interstitial, its canvas disabled).
    bool hidden(PromoKind kind);
    // Shown: opacity 1 (and the interstitial's canvas enabled), a picture set.
    bool shown(PromoKind kind);
    // The title label and the picture's address (empty when no picture) of that promo.
    std::string title(PromoKind kind);
    std::string picture_url(PromoKind kind);

    // Steps frames, sleeping a millisecond between them so the server can work, until
    // `done` holds; false after `limit` of real time (a sanity bound, far above need).
    bool until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(30));
    // until() the server has had `n` requests for `path`.
    bool until_hits(const std::string& path, int n) {
        return until([&] { return srv.hits(path) >= n; });
    }
    // Steps frames for `d` of real time (to see that nothing more happens).
    void settle(std::chrono::milliseconds d = std::chrono::milliseconds(200));
    bool logged_starting(const std::string& prefix, const std::string& containing = "") const;

private:
    // Before the server, so that they outlive every handler it may still be running.
    engine::net::Settings saved_settings_;
    mutable std::mutex asked_mutex_;
    std::vector<int> asked_;

protected:
    skyrun_test::TestHttpServer srv;
    TestPlatform* platform = nullptr;
};

}  // namespace promo_test
