// The promotion feed that CrossPromo, PromoBanner and PromoIcon read: where it lives, and
// how one downloaded copy of it is read under the pick rule.
//
//   kMakerWebHost                         the maker's web host, for all three promos (https)
//   google_feed_url() / apple_feed_url()  the default feed addresses on that host
//   feed_url(android, ios, web)           the address for the platform the game runs on,
//                                         unless the run's feed address replaces it
//   set_feed_address(url, from)           the run's feed address, for every promo (from
//                                         SKYRUN_PROMO_FEED or settings.json's promo.feed)
//   shown_title(text)                     a game's title as a label shows it (cut at 200)
//   parse_feed(text, doc, fault)          the downloaded text as an XML document
//   read_counts(doc, countAds, fault)     the "games/count" elements, in document order
//   pick_games(doc, countAds, pickGame, app, fault)   advances the pick; the games with it
//   read_feed(text, countAds, pickGame, app)   all three steps, as one read of the feed
//   read_id(text, id)                     a decimal whole number in the signed 16-bit range
//   own_app_limit(countAds)               own-app matches in a row before fetching stops
//
// Feed:  <games><count id="3"/>
//          <game id="1"><promoText>..</promoText><thumbURL>..</thumbURL><Link>..</Link></game>
//        </games>
// Element names are case-sensitive; of each child of a game the first of its name counts.
// Main thread only (the promos' routines); costs one parse and one walk of the games.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/platform.h"

namespace pugi {
class xml_document;
}

namespace promo {

// One host for every feed, the same one the privacy page lives on. Https, because a feed
// decides which pages the game opens in the player's browser; a scene may still name a
// plain-http address in a promo's address fields.
inline constexpr std::string_view kMakerWebHost = "https://www.skyrungames.com";
inline constexpr std::string_view kGoogleFeedPath = "/Int_Feat_Google.xml";
inline constexpr std::string_view kAppleFeedPath = "/Int_Feat_Apple.xml";

std::string google_feed_url();  // Android and every other platform
std::string apple_feed_url();   // iPhone

// Android reads `android`, iPhone `ios`, the desktop and anything else `web`; all of them
// read the run's feed address instead when one is set.
const std::string& feed_url(engine::RuntimePlatform platform, const std::string& android,
                            const std::string& ios, const std::string& web);

// The run's feed address: "" puts the scenes' own addresses back. Only http and https
// addresses are taken; anything else is refused with a log line naming `from` (where it came
// from) and the scenes' addresses stay. True when taken.
bool set_feed_address(const std::string& url, const std::string& from);
const std::string& feed_address();

// Titles come from the feed's sender: longer than kMaxTitleChars characters (UTF-8), a label
// shows the first ones and an ellipsis.
inline constexpr size_t kMaxTitleChars = 200;
std::string shown_title(std::string_view text);

// A game of the feed that carries the picked number.
struct FeedGame {
    std::string promoText;
    std::string thumbURL;
    std::string link;
    bool own_app = false;  // its link names this app: fetch again instead of showing it
};

// False, with `fault` saying why (parser's words and the byte offset), for text that is
// not an XML document.
bool parse_feed(std::string_view text, pugi::xml_document& doc, std::string& fault);

// countAds <- the id of each count element in turn. False at the first id that is missing
// or unreadable, with `fault` set; the counts before it have been taken.
bool read_counts(const pugi::xml_document& doc, int32_t& countAds, std::string& fault);

// Advances the pick (pickGame < countAds: +1, otherwise 1), then goes through the games in
// document order and returns those whose id equals the pick, stopping after the first one
// that links to this app. `fault` is set when the walk stopped at a game with a missing or
// unreadable id, or at a picked game that lacks promoText, thumbURL or Link; the games
// before it are returned all the same. An empty `app_id` names no app.
std::vector<FeedGame> pick_games(const pugi::xml_document& doc, int32_t countAds, double& pickGame,
                                 std::string_view app_id, std::string& fault);

// One whole read: parse, counts, pick. `fault` empty means the feed was read through.
struct FeedRead {
    std::vector<FeedGame> games;
    std::string fault;
};
FeedRead read_feed(std::string_view text, int32_t& countAds, double& pickGame, std::string_view app_id);

// A decimal whole number from -32768 to 32767: an optional sign and digits, with blanks
// around them allowed. False for anything else (empty, hex, fractions, out of range).
bool read_id(std::string_view text, int16_t& id);

// How many own-app matches in a row a promo follows with a new fetch: one per game of
// the rotation, so a feed that lists only this app cannot make it fetch for ever.
inline int own_app_limit(int32_t countAds) { return countAds > 1 ? countAds : 1; }

}  // namespace promo
