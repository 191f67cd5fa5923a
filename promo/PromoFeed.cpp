#include "promo/PromoFeed.h"

#include <pugixml.hpp>

#include "engine/core/log.h"
#include "engine/core/utf8.h"

namespace promo {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Every piece of text below the element, in document order (what a title or an address
// spread over CDATA sections and entities reads as).
std::string inner_text(const pugi::xml_node& root) {
    std::string out;
    // Walked without recursion: a hostile feed may nest elements very deep.
    pugi::xml_node n = root.first_child();
    while (n) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) out += n.value();
        // Children come before siblings, which gives document order: "Sky", a CDATA " & " and
        // "Run" read as "Sky & Run".
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n != root && !n.next_sibling()) n = n.parent();
        // The climb ends at the root, so text beside the element stays out.
        if (n == root) break;
        n = n.next_sibling();
    }
    return out;
}

std::string quoted(std::string_view s) {
    constexpr size_t kShown = 40;  // enough to recognise, short enough for one log line
    std::string out = "\"";
    out += s.size() > kShown ? std::string(s.substr(0, kShown)) + "..." : std::string(s);
    return out + "\"";
}

// Reads the id attribute of `node` (a count or a game element) or says what is wrong.
bool node_id(const pugi::xml_node& node, int16_t& id, std::string& fault) {
    const pugi::xml_attribute attr = node.attribute("id");
    // An empty id passes this test and fails in read_id, so the two cases give different fault
    // texts.
    if (!attr) {
        fault = std::string(node.name()) + " element without an id";
        return false;
    }
    if (!read_id(attr.value(), id)) {
        fault = std::string(node.name()) + " id " + quoted(attr.value()) +
                " is not a whole number from -32768 to 32767";
        return false;
    }
    return true;
}

const pugi::xpath_query& counts_query() {
    // Compiled on the first call and reused by later reads. The path starts at the document, so a
    // count nested deeper than directly under a root "games" is not matched.
    static const pugi::xpath_query q("games/count");
    return q;
}

const pugi::xpath_query& games_query() {
    static const pugi::xpath_query q("games/game");
    return q;
}

}  // namespace

std::string google_feed_url() { return std::string(kMakerWebHost) + std::string(kGoogleFeedPath); }
std::string apple_feed_url() { return std::string(kMakerWebHost) + std::string(kAppleFeedPath); }

namespace {
std::string& run_feed_address() {
    static std::string a;
    return a;
}
}  // namespace

bool set_feed_address(const std::string& given, const std::string& from) {
    // From the environment or a file: it is logged, recorded and reported, so UTF-8.
    const std::string url = engine::valid_utf8(given);
    if (url.empty()) {
        run_feed_address().clear();
        return true;
    }
    if (!engine::Platform::is_openable_url(url)) {
        engine::log_error("promo: the feed address from " + from + " \"" + engine::escape_for_log(url) +
                          "\" is not an http or https address; the scenes' own addresses are used");
        return false;
    }
    run_feed_address() = url;
    engine::log("promo: feed " + url);
    return true;
}

const std::string& feed_address() { return run_feed_address(); }

std::string shown_title(std::string_view text) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // A character starts at every byte that does not continue one.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        // The test uses the count before this character, so 200 characters pass whole. The 201st
        // makes the cut at its first byte, which keeps a multi-byte character from being split.
        if (chars++ == kMaxTitleChars) return std::string(text.substr(0, i)) + "\u2026";
    }
    return std::string(text);
}

// The result refers to the run's address or to one of the arguments, so it must not be kept longer
// than a temporary passed in.
const std::string& feed_url(engine::RuntimePlatform platform, const std::string& android,
                            const std::string& ios, const std::string& web) {
    if (!run_feed_address().empty()) return run_feed_address();
    switch (platform) {
        case engine::RuntimePlatform::Android: return android;
        case engine::RuntimePlatform::IPhone: return ios;
        case engine::RuntimePlatform::Other: break;
    }
    return web;
}

bool read_id(std::string_view text, int16_t& id) {
    size_t i = 0, end = text.size();
    while (i < end && is_blank(text[i])) ++i;
    while (end > i && is_blank(text[end - 1])) --end;
    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Catches empty text, blanks alone and a lone sign. As in the other refusals, `id` keeps its
    // old value.
    if (i == end) return false;
    long value = 0;
    for (; i < end; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
        // The bound is 32768, one above the largest positive id, because "-32768" has to get
        // through; a positive 32768 is refused after the sign is applied.
        if (value > 32768) return false;  // also keeps the sum from growing on long input
    }
    if (negative) value = -value;
    if (value > 32767) return false;
    id = static_cast<int16_t>(value);
    return true;
}

bool parse_feed(std::string_view text, pugi::xml_document& doc, std::string& fault) {
    const pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size());
    if (r) return true;
    fault = std::string("is not XML (") + r.description() + " at byte " + std::to_string(r.offset) + ")";
    return false;
}

bool read_counts(const pugi::xml_document& doc, int32_t& countAds, std::string& fault) {
    pugi::xpath_node_set counts = counts_query().evaluate_node_set(doc);
    // XPath results come in no promised order. Sorted, the last count wins: ids 3 then 5 leave 5,
    // and a feed without counts leaves countAds as it was.
    counts.sort();
    for (const pugi::xpath_node& n : counts) {
        int16_t id = 0;
        if (!node_id(n.node(), id, fault)) return false;
        countAds = id;
    }
    return true;
}

std::vector<FeedGame> pick_games(const pugi::xml_document& doc, int32_t countAds, double& pickGame,
                                 std::string_view app_id, std::string& fault) {
    // The pick moves once per read, whatever the feed holds.
    if (pickGame < countAds) pickGame = pickGame + 1;
    else pickGame = 1;

    std::vector<FeedGame> picked;
    pugi::xpath_node_set games = games_query().evaluate_node_set(doc);
    games.sort();
    for (const pugi::xpath_node& n : games) {
        const pugi::xml_node game = n.node();
        int16_t id = 0;
        if (!node_id(game, id, fault)) return picked;
        if (id != pickGame) continue;

        const pugi::xml_node title = game.child("promoText");
        const pugi::xml_node thumb = game.child("thumbURL");
        const pugi::xml_node link = game.child("Link");
        const char* missing = !title ? "promoText" : !thumb ? "thumbURL" : !link ? "Link" : nullptr;
        if (missing) {
            fault = "game " + std::to_string(id) + " without " + missing;
            return picked;
        }
        // The feed's bytes, and what its entities spell (&#xD800;), are anyone's: the game
        // shows, logs and reports them as UTF-8.
        FeedGame g{engine::valid_utf8(inner_text(title)), engine::valid_utf8(inner_text(thumb)),
                   engine::valid_utf8(inner_text(link))};
        g.own_app = !app_id.empty() && g.link.find(app_id) != std::string::npos;
        picked.push_back(std::move(g));
        if (picked.back().own_app) break;
    }
    return picked;
}

FeedRead read_feed(std::string_view text, int32_t& countAds, double& pickGame, std::string_view app_id) {
    FeedRead read;
    pugi::xml_document doc;
    if (!parse_feed(text, doc, read.fault)) return read;
    if (!read_counts(doc, countAds, read.fault)) return read;
    read.games = pick_games(doc, countAds, pickGame, app_id, read.fault);
    return read;
}

}  // namespace promo
