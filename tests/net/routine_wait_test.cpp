// A routine waiting on a download, with frames stepped by hand while a real server works.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/component.h"
#include "engine/net/download.h"
#include "support/engine_fixture.h"
#include "support/http_server.h"

namespace net = engine::net;
using namespace std::chrono_literals;

namespace {

class Fetcher : public engine::Component {
public:
    engine::Routine Fetch(std::string url) {
        auto d = net::get(url);
        engine::log("fetch:started");
        co_await engine::until_done(d);
        engine::log("fetch:" + (d->error().empty() ? d->text() : d->error()));
    }
};

class RoutineWaitTest : public skyrun_test::EngineTest {
protected:
    // Frames run until `text` is logged; the short sleep only lets the server work.
    bool frames_until_logged(const std::string& text) {
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (!logged(text)) {
            if (std::chrono::steady_clock::now() > end) return false;
            frame();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    skyrun_test::TestHttpServer srv;
};

TEST_F(RoutineWaitTest, ARoutineResumesOnceItsDownloadHasCompleted) {
    srv.serve_text("/feed.xml", "<games/>");
    srv.serve_status("/gone", 404);
    auto& f = scene().create_object("Promo").add_component<Fetcher>();
    frame();
    f.start_routine(f.Fetch(srv.url("/feed.xml")));
    f.start_routine(f.Fetch(srv.url("/gone")));
    EXPECT_EQ(log_texts(), (std::vector<std::string>{"fetch:started", "fetch:started"}));
    EXPECT_TRUE(frames_until_logged("fetch:<games/>"));
    EXPECT_TRUE(frames_until_logged("fetch:HTTP 404"));
}

TEST_F(RoutineWaitTest, DeactivatingTheObjectEndsTheWaitAndTheTransfer) {
    srv.serve_slow("/long", std::string(2000 * 100, 'z'), 100, 50ms);  // 100 s in full
    auto& go = scene().create_object("Promo");
    auto& f = go.add_component<Fetcher>();
    frame();
    f.start_routine(f.Fetch(srv.url("/long")));
    ASSERT_TRUE(srv.wait_for_hits("/long", 1));
    frame();
    go.set_active(false);
    frame();
    // Nobody holds the download any more: the line to the server is dropped.
    EXPECT_TRUE(srv.wait_for_broken("/long", 1, 20s));
    frames(10);
    for (const auto& line : log_texts()) EXPECT_TRUE(line.rfind("fetch:", 0) != 0 || line == "fetch:started") << line;
}

}  // namespace
