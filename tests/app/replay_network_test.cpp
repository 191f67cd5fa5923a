// Downloads in a recorded run: they reach the game at the start of a frame, so a replay gives
// them to the game in the frames they arrived in when recorded, waiting for a slower network,
// and stops where a download ends otherwise than it did. --offline runs need no network at all.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/recording.h"
#include "support/http_server.h"
#include "support/process.h"

namespace replay_network {
namespace {

using nlohmann::json;
using skyrun_test::read_text;
using skyrun_test::TempDir;

void append(void* ctx, void* data, int size) {
    static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

std::string small_png(unsigned char shade) {
    std::vector<unsigned char> rgba(8 * 8 * 4, shade);
    std::string out;
    stbi_write_png_to_func(append, &out, 8, 8, 4, rgba.data(), 8 * 4);
    return out;
}

std::string feed(const skyrun_test::TestHttpServer& srv, const std::string& title_one) {
    std::string games;
    for (int n = 1; n <= 3; ++n)
        games += "<game id=\"" + std::to_string(n) + "\"><promoText>" + (n == 1 ? title_one : "Game " + std::to_string(n)) +
                 "</promoText><thumbURL>" + srv.url("/img/" + std::to_string(n) + ".png") +
                 "</thumbURL><Link>https://games.example/" + std::to_string(n) + "</Link></game>";
    return "<games><count id=\"3\"/>" + games + "</games>";
}

json comparable(json report) {
    for (const char* key : {"replay", "opened_urls", "quit"}) report.erase(key);
    json log = json::array();
    for (auto& l : report["log"])
        if (l["text"].get<std::string>().rfind("platform: ", 0) != 0) log.push_back(l);
    report["log"] = log;
    return report;
}

class ReplayNetwork : public ::testing::Test {
protected:
    TempDir dir{"replay-network"};
    skyrun_test::TestHttpServer srv;

    ReplayNetwork() {
        srv.serve_text("/feed.xml", feed(srv, "Game 1"), "text/xml");
        for (int n = 1; n <= 3; ++n) srv.serve_bytes("/img/" + std::to_string(n) + ".png", small_png(60 * n), "image/png");
    }
    skyrun_test::ProcessResult skyrun(std::vector<std::string> args) {
        args.insert(args.begin(), {"/usr/bin/env", "SKYRUN_PROMO_FEED=" + srv.url("/feed.xml"), SKYRUN_BINARY,
                                   "--headless", "--scenes", SKYRUN_SCENES_DIR});
        return skyrun_test::run_process(args);
    }
    json report(const std::string& name) { return json::parse(read_text(dir.path + "/" + name)); }
};

TEST_F(ReplayNetwork, DownloadsArriveInTheFramesTheyArrivedInWhenRecordedEvenOverASlowerNetwork) {
    // A headless run goes as fast as it can: an hour of menu in game time gives the local
    // server many times what it needs, even on a loaded machine.
    auto r = skyrun({"--scene", "MainMenu", "--seconds", "3600", "--data-dir", dir.path + "/data", "--record",
                     dir.path + "/menu.rec", "--report", dir.path + "/recorded.json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json recorded = report("recorded.json");
    ASSERT_EQ(recorded["texts"].value("Canvas/Mainmenu/PromoBanner/Text", ""), "Game 1") << recorded["log"].dump(1);
    ASSERT_EQ(recorded["texts"].value("Canvas/Mainmenu/PromoIcon/Name", ""), "Game 1");

    engine::Recording rec;
    std::string err;
    ASSERT_TRUE(engine::read_recording(dir.path + "/menu.rec", rec, err)) << err;
    int arrivals = 0;
    for (const auto& f : rec.frames)
        for (const auto& e : f.events) arrivals += e.kind == engine::InputEventKind::NetArrived;
    EXPECT_EQ(arrivals, 4) << "two feeds and two pictures";

    // The same bytes, now a piece every 20 ms: the replay waits for them in their frames.
    for (int n = 1; n <= 3; ++n)
        srv.serve_slow("/img/" + std::to_string(n) + ".png", small_png(60 * n), 40, std::chrono::milliseconds(20));
    r = skyrun({"--replay", dir.path + "/menu.rec", "--data-dir", dir.path + "/other", "--report",
                dir.path + "/replayed.json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json replayed = report("replayed.json");
    EXPECT_EQ(replayed["replay"]["result"], "as recorded");
    EXPECT_EQ(comparable(replayed), comparable(recorded));

    // Another feed than the recorded run read: the replay stops there and says which.
    srv.serve_text("/feed.xml", feed(srv, "Another game"), "text/xml");
    r = skyrun({"--replay", dir.path + "/menu.rec", "--data-dir", dir.path + "/other", "--report",
                dir.path + "/changed.json"});
    EXPECT_EQ(r.status, 4) << r.err;
    EXPECT_NE(r.err.find("the download of " + srv.url("/feed.xml") + " ended otherwise than when recorded"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(report("changed.json")["replay"]["result"], "diverged");
}

TEST_F(ReplayNetwork, OfflineRunsFetchNothingAndRepeatExactly) {
    std::vector<json> reports;
    for (int i = 0; i < 2; ++i) {
        const std::string name = "offline" + std::to_string(i) + ".json";
        auto r = skyrun({"--offline", "--scene", "MainMenu", "--seconds", "5", "--data-dir", dir.path + "/data" + std::to_string(i),
                         "--report", dir.path + "/" + name});
        ASSERT_EQ(r.status, 0) << r.err;
        reports.push_back(comparable(report(name)));
    }
    EXPECT_EQ(reports[0], reports[1]);
    EXPECT_EQ(srv.hits("/feed.xml"), 0);
    bool told = false;
    for (auto& l : reports[0]["log"]) told = told || l["text"].get<std::string>().rfind("Quenda icon ERROR: offline", 0) == 0;
    EXPECT_TRUE(told) << reports[0]["log"].dump(1);
}

}  // namespace
}  // namespace replay_network
