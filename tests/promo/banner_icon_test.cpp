// PromoBanner and PromoIcon: they show themselves once the picture is in, and a tap opens
// the game and brings the next one.
#include <gtest/gtest.h>

#include "promo/PromoBanner.h"
#include "promo/PromoIcon.h"
#include "promo_fixture.h"

namespace promo_test {
namespace {

// Runs each test once for the banner and once for the icon, since both are expected to behave
// alike.
class ElementTest : public PromoTest, public ::testing::WithParamInterface<PromoKind> {};

TEST_P(ElementTest, ShowsItselfOnceThePictureHasArrived) {
    const PromoKind kind = GetParam();
    srv.serve_text("/feed.xml", feed({"3"}, game(1) + game(2)), "text/xml");
    // The picture is held back until release, which opens a gap between reading the feed and
    // having the picture in which the element can be checked.
    srv.serve_held("/img/1.png", png_of(5, 4), 10);
    load_promo(kind);
    ASSERT_TRUE(until_hits("/img/1.png", 1));
    frames(3);
    // The download has begun, so the element is hidden because it waits for the picture, not
    // because nothing has happened yet.
    EXPECT_TRUE(logged("starting thumb setting : " + srv.url("/img/1.png")));
    EXPECT_TRUE(hidden(kind));
    EXPECT_EQ(title(kind), "");

    srv.release("/img/1.png");
    ASSERT_TRUE(until([&] { return shown(kind); }));
    EXPECT_EQ(title(kind), "Game 1");
    EXPECT_EQ(picture_url(kind), srv.url("/img/1.png"));
}

TEST_P(ElementTest, ATapOpensTheGameHidesAndShowsTheNextGameOnceItsPictureIsIn) {
    const PromoKind kind = GetParam();
    srv.serve_text("/feed.xml", feed({"3"}, game(1) + game(2) + game(3)), "text/xml");
    serve_pictures();
    // Only game 2's picture is held, so game 1 appears normally and the wait after the tap can be
    // observed.
    srv.serve_held("/img/2.png", png_of(6, 6), 10);
    load_promo(kind);
    ASSERT_TRUE(until([&] { return shown(kind); }));
    EXPECT_EQ(title(kind), "Game 1");

    next_read(kind);  // the tap
    EXPECT_EQ(platform->opened_urls(), std::vector<std::string>{game_link(1)});
    EXPECT_TRUE(hidden(kind));
    ASSERT_TRUE(until_hits("/img/2.png", 1));
    frames(3);
    EXPECT_TRUE(hidden(kind));

    srv.release("/img/2.png");
    ASSERT_TRUE(until([&] { return shown(kind); }));
    EXPECT_EQ(title(kind), "Game 2");
    EXPECT_EQ(picture_url(kind), srv.url("/img/2.png"));
    // One read at load and one after the tap: the next game comes from a fresh copy of the feed.
    EXPECT_EQ(srv.hits("/feed.xml"), 2);
}

INSTANTIATE_TEST_SUITE_P(Elements, ElementTest, ::testing::Values(PromoKind::Banner, PromoKind::Icon),
                         [](const auto& p) { return kind_name(p.param); });

}  // namespace
}  // namespace promo_test
