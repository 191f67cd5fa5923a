// Any bytes into one read of the promo feed, as a freshly started promo would do it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "promo/PromoFeed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int32_t countAds = 3;
    double pickGame = 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const promo::FeedRead read = promo::read_feed(text, countAds, pickGame, "com.skyrungames.skyrun");
    // From a fresh start the pick is untouched (unreadable feed) or the first game, and
    // the walk stops at the first game that links to this app.
    if (pickGame != 0 && pickGame != 1) __builtin_trap();
    for (size_t i = 0; i + 1 < read.games.size(); ++i)
        if (read.games[i].own_app) __builtin_trap();
    return 0;
}
