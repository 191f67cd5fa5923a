// Reading the promotion feed once it has downloaded: parse, counts, pick, with no network.
#include <benchmark/benchmark.h>

#include <pugixml.hpp>
#include <string>

#include "promo/PromoFeed.h"

namespace {

// A feed of `games` games numbered 1 … games, with a count naming all of them, about
// 230 bytes a game as the maker's feeds are.
std::string feed_of(int games) {
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<games>\n  <count id=\"" +
                      std::to_string(games) + "\"/>\n";
    for (int n = 1; n <= games; ++n) {
        const std::string id = std::to_string(n);
        out += "  <game id=\"" + id + "\">\n    <promoText>Sky Game " + id +
               "</promoText>\n    <thumbURL>https://www.skyrungames.com/promo/game" + id +
               ".png</thumbURL>\n    <Link>https://play.google.com/store/apps/details?id=com.skyrun.sky" + id +
               "</Link>\n  </game>\n";
    }
    return out + "</games>\n";
}

}  // namespace

// One whole read, as a promo does when its feed download completes. The pick walks the
// rotation from one iteration to the next, so every game is reached in turn.
static void BM_ReadFeedOf1000Games(benchmark::State& state) {
    const std::string text = feed_of(1000);
    int32_t countAds = 3;
    double pick = 0;
    for (auto _ : state) {
        promo::FeedRead read = promo::read_feed(text, countAds, pick, "com.skyrun.game");
        benchmark::DoNotOptimize(read);
        if (read.games.size() != 1 || !read.fault.empty()) state.SkipWithError("the pick found no single game");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["feed_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReadFeedOf1000Games);

// The parse alone, to see what the counts and the pick add to it.
static void BM_ParseFeedOf1000Games(benchmark::State& state) {
    const std::string text = feed_of(1000);
    for (auto _ : state) {
        pugi::xml_document doc;
        std::string fault;
        benchmark::DoNotOptimize(promo::parse_feed(text, doc, fault));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseFeedOf1000Games);

// Counts and pick on a feed already parsed: the two path queries and the walk of 1,000 games.
static void BM_PickFrom1000ParsedGames(benchmark::State& state) {
    const std::string text = feed_of(1000);
    pugi::xml_document doc;
    std::string fault;
    if (!promo::parse_feed(text, doc, fault)) {
        state.SkipWithError(fault.c_str());
        return;
    }
    int32_t countAds = 3;
    double pick = 0;
    for (auto _ : state) {
        promo::read_counts(doc, countAds, fault);
        auto games = promo::pick_games(doc, countAds, pick, "com.skyrun.game", fault);
        benchmark::DoNotOptimize(games);
    }
}
BENCHMARK(BM_PickFrom1000ParsedGames);

BENCHMARK_MAIN();
