// Reading one copy of the feed: the id numbers, which elements count, the pick.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "promo/PromoFeed.h"

namespace {

// Returns the whole sample feed. A missing file gives an empty string instead of an error, so the
// caller checks for that first.
std::string fixture_feed() {
    std::ifstream in(std::string(SKYRUN_FIXTURES_DIR) + "/promo/feed.xml");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// One text and what reading it should give; value counts only when ok is true.
struct IdCase {
    const char* text;
    bool ok;
    int16_t value;
};
void PrintTo(const IdCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class IdTest : public ::testing::TestWithParam<IdCase> {};

TEST_P(IdTest, ReadsDecimalNumbersOfTheSigned16BitRangeOnly) {
    const IdCase& c = GetParam();
    // 99 is not the value of any case, so finding it afterwards proves that a refused text wrote
    // nothing.
    int16_t id = 99;
    EXPECT_EQ(promo::read_id(c.text, id), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(id, c.ok ? c.value : 99) << '"' << c.text << '"';  // untouched when refused
}

// Covers both ends of the range, 32767 and -32768, and the first number beyond each. Space around
// a number is accepted but not inside it; a plus sign and leading zeros are fine, while fractions,
// hex and exponents are refused.
INSTANTIATE_TEST_SUITE_P(Ids, IdTest,
                         ::testing::Values(IdCase{"3", true, 3}, IdCase{"0", true, 0}, IdCase{"-1", true, -1},
                                           IdCase{"+7", true, 7}, IdCase{" 12\t", true, 12},
                                           IdCase{"007", true, 7}, IdCase{"32767", true, 32767},
                                           IdCase{"-32768", true, -32768}, IdCase{"32768", false, 0},
                                           IdCase{"-32769", false, 0}, IdCase{"99999999999999999999", false, 0},
                                           IdCase{"", false, 0}, IdCase{"  ", false, 0}, IdCase{"-", false, 0},
                                           IdCase{"1.0", false, 0}, IdCase{"0x10", false, 0},
                                           IdCase{"1e2", false, 0}, IdCase{"1 2", false, 0},
                                           IdCase{"--1", false, 0}, IdCase{"three", false, 0}));

TEST(FeedRead, OnlyChildrenOfGamesCountAndTheFirstChildOfEachNameIsTaken) {
    const std::string text = fixture_feed();
    ASSERT_FALSE(text.empty());
    // Starts at a number the feed does not use, so the 3 below must have been read from the feed.
    int32_t countAds = 7;
    double pick = 0;
    // Each read moves the pick on by one before choosing games, so the three reads of the same
    // text return games 1, 2 and 3.
    const promo::FeedRead first = promo::read_feed(text, countAds, pick, "com.skyrun.game");
    EXPECT_EQ(first.fault, "");
    EXPECT_EQ(countAds, 3);
    EXPECT_EQ(pick, 1);
    ASSERT_EQ(first.games.size(), 1u);  // the game under <extras> is not one of "games/game"
    EXPECT_EQ(first.games[0].promoText, "Sky Ferry & Friends");
    // A bare & is not allowed in XML text, so the feed has to hold it escaped; it comes back here
    // as the plain character.
    EXPECT_EQ(first.games[0].thumbURL, "https://www.skyrungames.com/promo/ferry.png?size=512&v=2");
    EXPECT_EQ(first.games[0].link, "https://play.google.com/store/apps/details?id=com.skyrun.ferry");
    EXPECT_FALSE(first.games[0].own_app);

    const promo::FeedRead second = promo::read_feed(text, countAds, pick, "com.skyrun.game");
    ASSERT_EQ(second.games.size(), 1u);
    // The identifier passed in is the one this game's link names, which marks the game as the
    // running app itself.
    EXPECT_TRUE(second.games[0].own_app);
    EXPECT_EQ(second.games[0].promoText, "Skyrun");  // children in any order

    const promo::FeedRead third = promo::read_feed(text, countAds, pick, "com.skyrun.game");
    ASSERT_EQ(third.games.size(), 1u);
    EXPECT_EQ(third.games[0].promoText, "Harbour Pilot");  // all the text below it
    EXPECT_EQ(third.games[0].link, "https://play.google.com/store/apps/details?id=com.skyrun.pilot");
    EXPECT_EQ(pick, 3);
}

TEST(FeedRead, EveryGameOfThePickIsReturnedAndTheWalkStopsAfterThisApp) {
    const std::string g1a = "<game id='1'><promoText>A</promoText><thumbURL>a</thumbURL><Link>https://a</Link></game>";
    const std::string g1b = "<game id='1'><promoText>B</promoText><thumbURL>b</thumbURL><Link>https://b</Link></game>";
    // The link contains com.me, the identifier passed to read_feed, so this game counts as the
    // running app.
    const std::string own =
        "<game id='1'><promoText>Me</promoText><thumbURL>m</thumbURL><Link>https://x?id=com.me</Link></game>";
    int32_t countAds = 3;
    double pick = 0;
    // All four games have id 1, the pick after moving on from 0. The walk returns A, B and then
    // the app's own game, and stops there, so the fourth is left out and the size is 3.
    const auto read = promo::read_feed("<games>" + g1a + g1b + own + g1a + "</games>", countAds, pick, "com.me");
    EXPECT_EQ(read.fault, "");
    ASSERT_EQ(read.games.size(), 3u);
    EXPECT_EQ(read.games[0].promoText, "A");
    EXPECT_EQ(read.games[1].promoText, "B");
    EXPECT_TRUE(read.games[2].own_app);
}

TEST(FeedRead, ThePickAdvancesEvenWhenTheFeedHoldsNoGame) {
    int32_t countAds = 3;
    double pick = 2;
    // The first text has no games at all; the second has one with a matching id, but under a root
    // that is not games. Both are valid XML, so neither counts as a fault.
    for (const char* text : {"<games/>", "<other><game id='3'/></other>"}) {
        const auto read = promo::read_feed(text, countAds, pick, "com.me");
        EXPECT_EQ(read.fault, "") << text;
        EXPECT_TRUE(read.games.empty()) << text;
    }
    EXPECT_EQ(pick, 1);  // 2 -> 3 -> 1
}

TEST(FeedRead, TextThatIsNotXmlLeavesCountAndPickAlone) {
    // An empty text, plain words, an element left open, a closing tag that does not match and
    // bytes that are no markup: each has to be refused as a whole.
    for (const char* text : {"", "plain words", "<games><game id='1'>", "<games></game>", "\xff\xfe<"}) {
        // Set anew for each text, so a change made by one cannot be hidden by or blamed on
        // another.
        int32_t countAds = 3;
        double pick = 1;
        const auto read = promo::read_feed(text, countAds, pick, "com.me");
        // rfind with position 0 tests only the start of the string; what follows the bracket is
        // the parser's reason and is left open.
        EXPECT_EQ(read.fault.rfind("is not XML (", 0), 0u) << text << ": " << read.fault;
        EXPECT_EQ(countAds, 3);
        EXPECT_EQ(pick, 1);
    }
}

// Every string contains the empty string, so merely searching the link for the identifier would
// mark each game as the running app. An empty identifier therefore has to match nothing.
TEST(FeedRead, AnEmptyAppIdentifierNamesNoApp) {
    int32_t countAds = 3;
    double pick = 0;
    const auto read = promo::read_feed(
        "<games><game id='1'><promoText>A</promoText><thumbURL>a</thumbURL><Link>https://a</Link></game></games>",
        countAds, pick, "");
    ASSERT_EQ(read.games.size(), 1u);
    EXPECT_FALSE(read.games[0].own_app);
}

}  // namespace
