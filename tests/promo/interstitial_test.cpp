// CrossPromo, the interstitial: showing, the canvas raise, opening and closing.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "promo/CrossPromo.h"
#include "promo_fixture.h"

namespace promo_test {
namespace {

// The tests below that aren't parameterized over a case drive this promo directly; the
// parameterized ones use it too.
constexpr PromoKind kPromo = PromoKind::Interstitial;

class InterstitialTest : public PromoTest {
protected:
    void serve_three_games() {
        srv.serve_text("/feed.xml", feed({"3"}, game(1) + game(2) + game(3)), "text/xml");
        serve_pictures();
    }
    // Asks to show until the picture is in and the promo shows (each early ask logs
    // "no ads available").
    bool show_when_ready() {
        // until() tries its condition before each frame, so the ask is repeated once per pass.
        // Count "no ads available" lines before calling this helper.
        return until([&] {
            cross().showQuendaAds();
            return shown(kPromo);
        });
    }
    engine::Canvas& promo_canvas() { return *obj("PromoCanvas").get_component<engine::Canvas>(); }
};

TEST_F(InterstitialTest, ShowingBeforeAnyFeedWasReadDoesNothingAndSaysNothing) {
    srv.serve_held("/feed.xml", feed({"3"}, game(1)), 0);
    serve_pictures();
    load_promo(kPromo);
    ASSERT_TRUE(until_hits("/feed.xml", 1));
    // Lines logged by the start of the read must land before the snapshot, or they would be taken
    // for output of the show.
    frames(3);
    const auto before = log_texts();
    cross().showQuendaAds();
    frames(3);
    EXPECT_EQ(log_texts(), before);
    EXPECT_TRUE(hidden(kPromo));
}

TEST_F(InterstitialTest, ShowingWhileThePictureIsStillDownloadingSaysNoAdsAndStaysHidden) {
    srv.serve_text("/feed.xml", feed({"3"}, game(1) + game(2)), "text/xml");
    const std::string picture = png_of(4, 3);
    srv.serve_held("/img/1.png", picture, 10);
    load_promo(kPromo);
    // The title is filled in before the picture arrives. Waiting for both the request and the
    // title puts the ask below inside that gap.
    ASSERT_TRUE(until([&] { return srv.hits("/img/1.png") == 1 && title(kPromo) == "Game 1"; }));
    frames(3);

    cross().showQuendaAds();
    EXPECT_EQ(count_logged("no ads available"), 1);
    EXPECT_TRUE(hidden(kPromo));

    srv.release("/img/1.png");
    ASSERT_TRUE(show_when_ready());
    EXPECT_EQ(picture_url(kPromo), srv.url("/img/1.png"));
    // shown() has already required a texture, so it can be dereferenced here. The 4 x 3 size tells
    // this picture from that of serve_pictures(), which would be 3 x 2 for game 1.
    const auto& texture = *obj("PromoCanvas/Promo/_promo512").get_component<engine::RawImage>()->texture;
    EXPECT_EQ(texture.width, 4);
    EXPECT_EQ(texture.height, 3);
    EXPECT_TRUE(promo_canvas().enabled());
    EXPECT_EQ(obj("PromoCanvas/Promo").get_component<engine::CanvasGroup>()->alpha, 1.0f);
}

TEST_F(InterstitialTest, ShowingWhenTheFeedNamedNoGameWithThePickDoesNothing) {
    srv.serve_text("/feed.xml", feed({"3"}, game(2) + game(3)), "text/xml");
    serve_pictures();
    load_promo(kPromo);
    // The pick moves to 1 although the feed lists games 2 and 3, so its change marks how far the
    // read has got; the extra frames give the rest of it time to act.
    ASSERT_TRUE(until([&] { return CrossPromo::pickGame == 1; }));
    frames(3);
    const auto before = log_texts();
    cross().showQuendaAds();
    EXPECT_EQ(log_texts(), before);
    EXPECT_TRUE(hidden(kPromo));
    EXPECT_TRUE(pictures_asked().empty());
}

TEST_F(InterstitialTest, AFeedWithNoGameOfThePickLeavesTheGamePickedBefore) {
    serve_three_games();
    load_promo(kPromo);
    ASSERT_TRUE(show_when_ready());
    // The feed is swapped before closing because closing itself starts the next read. That read
    // moves the pick from 1 to 2, finds games 1 and 3, and must leave game 1's title and picture
    // in place.
    srv.serve_text("/feed.xml", feed({"3"}, game(1) + game(3)), "text/xml");
    cross().closePromoGame();
    ASSERT_TRUE(until([&] { return CrossPromo::pickGame == 2; }));
    frames(3);
    ASSERT_TRUE(show_when_ready());
    EXPECT_EQ(title(kPromo), "Game 1");
    EXPECT_EQ(picture_url(kPromo), srv.url("/img/1.png"));
}

struct RaiseCase {
    const char* name;
    std::vector<int> before, after;  // sorting orders of other canvases around the promo's
    int raised;                      // the promo's order once its routine has started
};
void PrintTo(const RaiseCase& c, std::ostream* os) { *os << c.name; }

// The expected orders fit a walk over the canvases in listing order, starting at the promo's 2,
// where one at or above the current value raises it to one more. With {0, 5, 3} listed after it,
// its own 2 gives 3, 5 gives 6, and 0 and 3 change nothing. Listed before it, 5 gives 6 and its
// own canvas then gives 7.
const RaiseCase kRaises[] = {
    {"PromoListedFirst", {}, {0, 5, 3}, 6},
    {"PromoListedLast", {0, 5, 3}, {}, 7},
    {"PromoInTheMiddle", {0, 5}, {3}, 7},
    {"NoOtherCanvas", {}, {}, 3},
};

class CanvasRaiseTest : public InterstitialTest, public ::testing::WithParamInterface<RaiseCase> {
protected:
    // The result has no comma at either end, as load_promo() adds those that join it to the promo;
    // no orders give an empty string. The tag keeps the two sides' names apart, such as OtherA0
    // and OtherB0.
    static std::string canvases(const std::vector<int>& orders, const std::string& tag) {
        std::string out;
        for (size_t i = 0; i < orders.size(); ++i) {
            if (!out.empty()) out += ",";
            out += R"({"name": "Other)" + tag + std::to_string(i) +
                   R"(", "components": [{"type": "Canvas", "fields": {"sorting_order": )" +
                   std::to_string(orders[i]) + "}}]}";
        }
        return out;
    }
};

TEST_P(CanvasRaiseTest, ThePromoCanvasGoesAboveEveryOtherOnEachRun) {
    const RaiseCase& c = GetParam();
    srv.serve_status("/feed.xml", 404);
    load_promo(kPromo, "/feed.xml", canvases(c.before, "A"), canvases(c.after, "B"));
    frame();
    EXPECT_EQ(promo_canvas().sorting_order, c.raised);
    for (engine::Canvas* other : engine::find_all<engine::Canvas>()) {
        if (other != &promo_canvas()) {
            EXPECT_LT(other->sorting_order, promo_canvas().sorting_order);
        }
    }
    EXPECT_FALSE(promo_canvas().enabled());

    // Every run raises it again: visiting its own canvas alone lifts it by one.
    cross().requestQuendaAds();
    // No frame is stepped in between, so the raise has to happen inside the request call itself: 6
    // becomes 7 in the first case.
    EXPECT_EQ(promo_canvas().sorting_order, c.raised + 1);
}

INSTANTIATE_TEST_SUITE_P(Orders, CanvasRaiseTest, ::testing::ValuesIn(kRaises),
                         [](const auto& p) { return std::string(p.param.name); });

struct LeaveCase {
    const char* name;
    bool opens;  // goPromoGame; otherwise closePromoGame
};
void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class LeaveTest : public InterstitialTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeaveTest, LeavingHidesThePromoAndTheNextShowOffersTheNextGame) {
    serve_three_games();
    load_promo(kPromo);
    ASSERT_TRUE(show_when_ready());
    EXPECT_EQ(title(kPromo), "Game 1");

    if (GetParam().opens) cross().goPromoGame();
    else cross().closePromoGame();
    EXPECT_TRUE(hidden(kPromo));
    EXPECT_EQ(platform->opened_urls(),
              GetParam().opens ? std::vector<std::string>{game_link(1)} : std::vector<std::string>{});

    // Leaving starts this read by itself, and the new picture must not bring the promo back before
    // a show is asked for.
    ASSERT_TRUE(until([&] { return pictures_asked().size() == 2; }));
    EXPECT_TRUE(hidden(kPromo));
    ASSERT_TRUE(show_when_ready());
    EXPECT_EQ(title(kPromo), "Game 2");
    EXPECT_EQ(picture_url(kPromo), srv.url("/img/2.png"));
    // One fetch comes from loading and one from leaving; asking to show adds none.
    EXPECT_EQ(srv.hits("/feed.xml"), 2);
}

INSTANTIATE_TEST_SUITE_P(Ways, LeaveTest, ::testing::Values(LeaveCase{"Open", true}, LeaveCase{"Close", false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(InterstitialTest, ThisAppsSkippedEntryNeverTakesOverTheShownGamesLink) {
    const std::string text =
        feed({"3"}, game(1) + game(2, "https://play.google.com/store/apps/details?id=" + kAppId) + game(3));
    // The handler runs on server threads and may outlast the test body, so the counter is atomic
    // and shared by copy, not captured by reference.
    auto served = std::make_shared<std::atomic<int>>(0);
    // The third fetch (the one after this app's entry) never answers while the test looks.
    srv.on_get("/feed.xml", [this, served, text](const httplib::Request&, httplib::Response& res) {
        if (++*served >= 3) srv.wait_stop(std::chrono::seconds(60));
        res.set_content(text, "text/xml");
    });
    serve_pictures();
    load_promo(kPromo);
    ASSERT_TRUE(show_when_ready());
    cross().closePromoGame();
    // Fetch 1 is the load, fetch 2 follows the close and picks 2, this app, and fetch 3 is held.
    // Waiting for both signs places the checks after the skip but before another feed is read.
    ASSERT_TRUE(until([&] { return logged("name matched intersitial") && *served == 3; }));

    // Game 1 is still the one a show offers, and its link is the one opened.
    ASSERT_TRUE(show_when_ready());
    EXPECT_EQ(title(kPromo), "Game 1");
    cross().goPromoGame();
    EXPECT_EQ(platform->opened_urls(), std::vector<std::string>{game_link(1)});
}

TEST_F(InterstitialTest, WiredLabelAndImageAreUsedOverTheNamedOnes) {
    serve_three_games();
    auto root = nlohmann::json::parse(promo_json(kPromo, srv.url("/feed.xml")));
    // Child 0 carries the promo, and its component 1 is the CrossPromo, after the CanvasGroup; the
    // field edits below rely on that order in promo_object().
    auto& promo = root["children"][0];
    using nlohmann::json;
    promo["children"].push_back({{"name", "MyTitle"}, {"components", json::array({{{"type", "Text"}}})}});
    promo["children"].push_back({{"name", "MyImage"}, {"components", json::array({{{"type", "RawImage"}}})}});
    promo["components"][1]["fields"]["txtTitle"] = "./MyTitle";
    promo["components"][1]["fields"]["imgPromo512"] = "./MyImage";
    add_scene_json("Wired", R"({"objects": [)" + root.dump() + "]}");
    load("Wired");
    // show_when_ready() cannot be used here: shown() looks for the picture on _promo512, which has
    // to stay empty in this test.
    ASSERT_TRUE(until([&] {
        cross().showQuendaAds();
        return obj("PromoCanvas/Promo/MyImage").get_component<engine::RawImage>()->texture != nullptr;
    }));
    EXPECT_TRUE(promo_canvas().enabled());
    EXPECT_EQ(label("PromoCanvas/Promo/MyTitle"), "Game 1");
    EXPECT_EQ(label("PromoCanvas/Promo/_t8t_title"), "");
    EXPECT_FALSE(obj("PromoCanvas/Promo/_promo512").get_component<engine::RawImage>()->texture);
}

TEST_F(InterstitialTest, DestroyingThePromoWhileItsFeedDownloadsEndsItQuietly) {
    srv.serve_held("/feed.xml", feed({"3"}, game(1)), 5);
    serve_pictures();
    load_promo(kPromo);
    ASSERT_TRUE(until_hits("/feed.xml", 1));
    engine::destroy(obj("PromoCanvas"));
    // The frame lets the destruction take effect before the log is copied and the held feed
    // released.
    frame();
    const auto before = log_texts();
    srv.release("/feed.xml");
    settle();
    EXPECT_EQ(log_texts(), before);
    EXPECT_TRUE(pictures_asked().empty());
}

}  // namespace
}  // namespace promo_test
