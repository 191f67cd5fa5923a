// The pick rule, this app's own entry and faulty feeds, for each of the three promos.
#include <gtest/gtest.h>

#include "promo/CrossPromo.h"
#include "promo/PromoBanner.h"
#include "promo/PromoIcon.h"
#include "promo_fixture.h"

namespace promo_test {
namespace {

using ::testing::Combine;
using ::testing::Values;
using ::testing::ValuesIn;

// Given to game() as its link, this turns a feed entry into one for the app under test, which the
// promos have to skip.
std::string own_link() { return "https://play.google.com/store/apps/details?id=" + kAppId; }

// --- successive reads -------------------------------------------------------------------

struct PickCase {
    const char* name;
    std::vector<std::string> counts;
    std::vector<int> picks;  // one per read, in order
};
void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }

// The expected picks show the rules: the last count sets the length of the rotation, no count
// means 3, and zero or less keeps picking 1. So {"5", "2"} gives 1, 2, 1, because 2 replaces 5 and
// the third read wraps round.
const PickCase kPickCases[] = {
    {"CountThree", {"3"}, {1, 2, 3, 1}},
    {"NoCount", {}, {1, 2, 3, 1}},
    {"CountZero", {"0"}, {1, 1, 1}},
    {"NegativeCount", {"-4"}, {1, 1}},
    {"LastCountWins", {"5", "2"}, {1, 2, 1}},
    {"CountWithBlanksAndSign", {" +2 "}, {1, 2, 1}},
};

class PickTest : public PromoTest, public ::testing::WithParamInterface<std::tuple<PromoKind, PickCase>> {};

TEST_P(PickTest, SuccessiveReadsPickInTurn) {
    const auto& [kind, c] = GetParam();
    srv.serve_text("/feed.xml", feed(c.counts, game(1) + game(2) + game(3)), "text/xml");
    serve_pictures();
    load_promo(kind);
    for (size_t r = 0; r < c.picks.size(); ++r) {
        // Loading the scene already starts the first read, so another is asked for from the second
        // round on.
        if (r > 0) next_read(kind);
        // The picture request follows the pick, so once number r + 1 is in, the pick can be
        // compared. With a zero count, game 1's picture is asked for anew on each read.
        ASSERT_TRUE(until([&] { return pictures_asked().size() == r + 1; })) << "read " << r + 1;
        EXPECT_EQ(pick(kind), c.picks[r]) << "read " << r + 1;
    }
    EXPECT_EQ(pictures_asked(), c.picks);
    EXPECT_EQ(srv.hits("/feed.xml"), static_cast<int>(c.picks.size()));
}

// Combine() crosses 3 promos with 6 cases into 18 tests, named like Banner_CountZero. GoogleTest
// needs such names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Promos, PickTest, Combine(ValuesIn(kinds()), ValuesIn(kPickCases)), [](const auto& p) {
    return kind_name(std::get<0>(p.param)) + "_" + std::get<1>(p.param).name;
});

// --- this app's own entry -----------------------------------------------------------------

class OwnAppTest : public PromoTest, public ::testing::WithParamInterface<PromoKind> {};

TEST_P(OwnAppTest, ThisAppIsSkippedWithItsLineAndOneMoreFetch) {
    const PromoKind kind = GetParam();
    srv.serve_text("/feed.xml", feed({"3"}, game(1) + game(2, own_link()) + game(3)), "text/xml");
    serve_pictures();
    load_promo(kind);
    // The banner and the icon show game 1 before they move on, as a player could only move
    // them on from a promo they see (a picture still on its way lands after the next read).
    ASSERT_TRUE(until([&] { return pictures_asked().size() == 1; }));
    if (kind != PromoKind::Interstitial) {
        ASSERT_TRUE(until([&] { return shown(kind); }));
    }
    EXPECT_EQ(count_logged(info(kind).own_app_line), 0);

    next_read(kind);  // picks 2, which is this app: fetched again, and that read picks 3
    ASSERT_TRUE(until([&] { return pictures_asked().size() == 2; }));
    // Game 2's picture must not be asked for. The three fetches are the load, the read started
    // above and the one that follows the skip.
    EXPECT_EQ(pictures_asked(), (std::vector<int>{1, 3}));
    EXPECT_EQ(count_logged(info(kind).own_app_line), 1);
    EXPECT_EQ(srv.hits("/feed.xml"), 3);
    EXPECT_EQ(pick(kind), 3);

    // Game 3 is what is shown, and what a tap opens: never this app's own page. (Tapped,
    // the promo moves on and lets its picture go.)
    if (kind == PromoKind::Interstitial) {
        ASSERT_TRUE(until([&] {
            cross().showQuendaAds();
            return shown(kind);
        }));
    } else {
        ASSERT_TRUE(until([&] { return shown(kind); }));
    }
    EXPECT_EQ(title(kind), "Game 3");
    EXPECT_NE(picture_url(kind).find("/img/3.png"), std::string::npos);
    if (kind == PromoKind::Interstitial) cross().goPromoGame();
    else next_read(kind);
    EXPECT_EQ(picture_url(kind), "") << "the hidden promo keeps no picture";
    // The last link is compared because the banner and the icon were already tapped once to move
    // on from game 1, so their list may hold an earlier one.
    EXPECT_EQ(platform->opened_urls().back(), game_link(3));
}

INSTANTIATE_TEST_SUITE_P(Promos, OwnAppTest, ValuesIn(kinds()), [](const auto& p) { return kind_name(p.param); });

struct OwnOnlyCase {
    const char* name;
    std::vector<std::string> counts;
    int fetches;  // one per game of the rotation, then it stops
};
void PrintTo(const OwnOnlyCase& c, std::ostream* os) { *os << c.name; }

// The fetches equal the length of the rotation. With a count of 3, or none, picks 1, 2 and 3 meet
// this app and the third match ends it; with 0 the rotation is one game long, so the first match
// does.
const OwnOnlyCase kOwnOnlyCases[] = {
    {"CountThree", {"3"}, 3},
    {"NoCount", {}, 3},
    {"CountZero", {"0"}, 1},
};

class OwnAppOnlyTest : public PromoTest,
                       public ::testing::WithParamInterface<std::tuple<PromoKind, OwnOnlyCase>> {};

TEST_P(OwnAppOnlyTest, AFeedListingOnlyThisAppStopsFetching) {
    const auto& [kind, c] = GetParam();
    srv.serve_text("/feed.xml", feed(c.counts, game(1, own_link()) + game(2, own_link()) + game(3, own_link())),
                   "text/xml");
    serve_pictures();
    load_promo(kind);
    // The line holds the expected number of matches, so stopping too early or too late leaves the
    // wait below unmet.
    const std::string stop_line = std::string(info(kind).own_name) + ": this app matched " +
                                  std::to_string(c.fetches) + " times in a row; the feed is not fetched again";
    ASSERT_TRUE(until([&] { return logged(stop_line); }));
    // The stop line could be logged with another fetch still on its way; this gives such a fetch
    // time to reach the server before the counts are taken.
    settle();
    EXPECT_EQ(srv.hits("/feed.xml"), c.fetches);
    EXPECT_EQ(count_logged(info(kind).own_app_line), c.fetches);
    EXPECT_EQ(count_logged(stop_line), 1);
    EXPECT_TRUE(pictures_asked().empty());
    EXPECT_TRUE(hidden(kind));
}

INSTANTIATE_TEST_SUITE_P(Promos, OwnAppOnlyTest, Combine(ValuesIn(kinds()), ValuesIn(kOwnOnlyCases)),
                         [](const auto& p) { return kind_name(std::get<0>(p.param)) + "_" + std::get<1>(p.param).name; });

// --- faulty feeds ------------------------------------------------------------------------

struct BadFeedCase {
    const char* name;
    std::vector<std::string> counts;
    std::string games;   // with {1}, {2}, {3} standing for games 1 to 3
    int pick_after;      // the pick once the faulty read stopped
    std::vector<int> pictures;  // pictures asked for before the reading stopped
    std::string fault;   // the end of its log line
};
void PrintTo(const BadFeedCase& c, std::ostream* os) { *os << c.name; }

// A bad count stops the read before a pick is made, which leaves 0; a bad game entry leaves 1.
// Entries are handled in order, so a fault behind game 1 comes after its picture was asked for,
// hence {1}. The ids 32768 and -32769 lie one step outside the accepted range, and the lower-case
// link element shows that element names are matched by case.
const BadFeedCase kBadFeeds[] = {
    {"CountNotANumber", {"three"}, "{1}{2}{3}", 0, {},
     "feed count id \"three\" is not a whole number from -32768 to 32767"},
    {"CountOutOfRange", {"32768"}, "{1}{2}{3}", 0, {},
     "feed count id \"32768\" is not a whole number from -32768 to 32767"},
    {"CountFraction", {"2.0"}, "{1}{2}{3}", 0, {}, "feed count id \"2.0\" is not a whole number from -32768 to 32767"},
    {"CountWithoutId", {}, "<count/>{1}{2}{3}", 0, {}, "feed count element without an id"},
    {"BadCountAfterAGoodOne", {"1", "x"}, "{1}{2}{3}", 0, {}, "feed count id \"x\" is not a whole number"},
    {"GameIdBeforeThePick", {"3"}, "<game id=\"0x1\"/>{1}", 1, {}, "feed game id \"0x1\" is not a whole number"},
    {"GameIdAfterThePick", {"3"}, "{1}<game id=\"-32769\"/>{3}", 1, {1},
     "feed game id \"-32769\" is not a whole number"},
    {"GameWithoutId", {"3"}, "{1}<game/>", 1, {1}, "feed game element without an id"},
    {"PickedGameWithoutLink", {"3"},
     "<game id=\"1\"><promoText>Game 1</promoText><thumbURL>x</thumbURL><link>lower case</link></game>", 1, {},
     "feed game 1 without Link"},
    {"PickedGameWithoutTitle", {"3"}, "<game id=\"1\"><thumbURL>x</thumbURL><Link>y</Link></game>", 1, {},
     "feed game 1 without promoText"},
};

class BadFeedTest : public PromoTest, public ::testing::WithParamInterface<std::tuple<PromoKind, BadFeedCase>> {
protected:
    // The table is built before a test's server exists, while game() needs that server's address
    // for the picture, so the cases hold placeholders that are filled in here. For example,
    // "{1}<game/>" becomes game 1's entry followed by one without an id.
    std::string games_of(const std::string& pattern) const {
        std::string out = pattern;
        for (int n = 1; n <= 3; ++n) {
            const std::string key = "{" + std::to_string(n) + "}";
            // The loop ends because the inserted entry holds no placeholder, so each pass leaves
            // one fewer.
            for (size_t at; (at = out.find(key)) != std::string::npos;) out.replace(at, key.size(), game(n));
        }
        return out;
    }
};

TEST_P(BadFeedTest, ReadingStopsAtTheFaultyElement) {
    const auto& [kind, c] = GetParam();
    srv.serve_text("/bad.xml", feed(c.counts, games_of(c.games)), "text/xml");
    srv.serve_text("/good.xml", feed({"3"}, game(1) + game(2) + game(3)), "text/xml");
    serve_pictures();
    load_promo(kind, "/bad.xml");
    ASSERT_TRUE(until([&] { return logged_starting(info(kind).error_prefix, c.fault); }));
    settle();
    EXPECT_EQ(pick(kind), c.pick_after);
    EXPECT_EQ(pictures_asked(), c.pictures);

    if (kind == PromoKind::Interstitial) {
        // That read did not count as a feed read through: showing does nothing, quietly,
        // even with a picture in.
        const size_t lines = log_texts().size();
        cross().showQuendaAds();
        EXPECT_EQ(log_texts().size(), lines);
        EXPECT_TRUE(hidden(kind));
        cross().crossPromoXMLUrlWeb = srv.url("/good.xml");
    } else {
        (kind == PromoKind::Banner ? banner().crossPromoXMLUrlWeb : icon().crossPromoXMLUrlWeb) =
            srv.url("/good.xml");
    }
    // The next good read goes on from where the faulty one left the pick.
    next_read(kind);
    // After a bad count the pick goes from 0 to 1, after a bad game entry from 1 to 2: the faulty
    // read's pick is not tried again.
    const int expected = c.pick_after + 1;
    // The size tells a new request from one made by the faulty read. The test for empty comes
    // first because back() needs an element.
    ASSERT_TRUE(until([&] { return !pictures_asked().empty() && pictures_asked().back() == expected &&
                                   pictures_asked().size() == c.pictures.size() + 1; }));
    EXPECT_EQ(pick(kind), expected);
}

INSTANTIATE_TEST_SUITE_P(Promos, BadFeedTest, Combine(ValuesIn(kinds()), ValuesIn(kBadFeeds)),
                         [](const auto& p) { return kind_name(std::get<0>(p.param)) + "_" + std::get<1>(p.param).name; });

// --- the three together ------------------------------------------------------------------

TEST_F(PromoTest, TheThreePromosPickIndependentlyAndAllStartAtGameOne) {
    srv.serve_text("/feed.xml", feed({"3"}, game(1) + game(2) + game(3)), "text/xml");
    serve_pictures();
    load_all();
    ASSERT_TRUE(until([&] { return pictures_asked().size() == 3; }));
    // The three requests may arrive in any order, but the list reads the same since each promo
    // asks for game 1.
    EXPECT_EQ(pictures_asked(), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(CrossPromo::pickGame, 1);
    EXPECT_EQ(PromoBanner::pickGame, 1);
    EXPECT_EQ(PromoIcon::pickGame, 1);

    // Waiting for the picture after each tap fixes the order of the requests that are compared at
    // the end.
    banner().goPromoGame();
    ASSERT_TRUE(until([&] { return pictures_asked().size() == 4; }));
    banner().goPromoGame();
    ASSERT_TRUE(until([&] { return pictures_asked().size() == 5; }));
    icon().goPromoGame();
    ASSERT_TRUE(until([&] { return pictures_asked().size() == 6; }));
    EXPECT_EQ(PromoBanner::pickGame, 3);
    EXPECT_EQ(PromoIcon::pickGame, 2);
    EXPECT_EQ(CrossPromo::pickGame, 1);

    cross().requestQuendaAds();
    ASSERT_TRUE(until([&] { return pictures_asked().size() == 7; }));
    // After the three starting requests, 2 and 3 are the banner's, the next 2 is the icon's and
    // the last 2 the interstitial's.
    EXPECT_EQ(pictures_asked(), (std::vector<int>{1, 1, 1, 2, 3, 2, 2}));
    EXPECT_EQ(CrossPromo::pickGame, 2);
    EXPECT_EQ(PromoBanner::pickGame, 3);
    EXPECT_EQ(PromoIcon::pickGame, 2);
}

TEST_F(PromoTest, PicksLastForTheWholeRunAcrossPromoObjects) {
    srv.serve_text("/feed.xml", feed({"3"}, game(1) + game(2) + game(3)), "text/xml");
    serve_pictures();
    load_promo(PromoKind::Banner);
    ASSERT_TRUE(until([&] { return pictures_asked().size() == 1; }));
    // A later screen's banner is a new object; the rotation carries on where it was.
    load_promo(PromoKind::Banner);
    // The pick belongs to the class, not the object, and the fixture's constructor resets it once
    // per test, so a second load within one test goes on to game 2.
    ASSERT_TRUE(until([&] { return pictures_asked().size() == 2; }));
    EXPECT_EQ(pictures_asked(), (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace promo_test
