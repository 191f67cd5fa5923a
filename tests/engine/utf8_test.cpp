// Bytes from outside the game become UTF-8: each maximal ill-formed part reads as one U+FFFD,
// well-formed text stays as it is, byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "engine/core/utf8.h"
#include "engine/platform/notices.h"

namespace {

// Kept as a std::string so that the expected texts below can be joined with +. Its three bytes are
// well-formed themselves, so repaired text passes the validity check.
const std::string R = "\xEF\xBF\xBD";  // U+FFFD

struct Case {
    const char* name;
    std::string in;
    std::string out;
};

TEST(ValidUtf8, ReplacesEachIllFormedPartAndKeepsTheRest) {
    // A part is as long as its bytes could still begin a character: E2 9C cut at the end is one
    // part and gives one R, while in ED A0 80 the second byte already rules a character out, so
    // each byte gives its own R, three in all. The literal "a\x80" "b" is split because the hex
    // escape would otherwise take in the b, and the text with a nul needs its length of 3 or it
    // would end at the a.
    const Case cases[] = {
        {"plain", "Skyrun 12", "Skyrun 12"},
        {"well-formed, 2 to 4 bytes", "\xC3\xBC \xE2\x9C\x93 \xE9\xA3\x9B \xF0\x9F\x9A\x81", "\xC3\xBC \xE2\x9C\x93 \xE9\xA3\x9B \xF0\x9F\x9A\x81"},
        {"the feed's bad title", "Bad \xC3\x28", "Bad " + R + "("},
        {"stray continuation", "a\x80" "b", "a" + R + "b"},
        {"two stray continuations", "\x80\xBF", R + R},
        {"cut at the end", "ok\xE2\x9C", "ok" + R},
        {"overlong slash", "\xC0\xAF", R + R},
        {"overlong three-byte", "\xE0\x80\xAF", R + R + R},
        {"surrogate (&#xD800;)", "\xED\xA0\x80", R + R + R},
        {"past U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
        {"F5 and up", "\xF5\xFF", R + R},
        {"nul kept", std::string("a\0b", 3), std::string("a\0b", 3)},
        {"last code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"bad start inside good text", "\xC3\xA9\xC3\xC3\xA9", "\xC3\xA9" + R + "\xC3\xA9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::valid_utf8(c.in), c.out) << c.name;
        // Text counts as valid exactly when the repair has nothing to change, so comparing input
        // with expected output gives the right answer for both kinds of case.
        EXPECT_EQ(engine::is_valid_utf8(c.in), c.in == c.out) << c.name;
        EXPECT_TRUE(engine::is_valid_utf8(engine::valid_utf8(c.in))) << c.name;
    }
}

// The log and the notices are where text meets the report, the screen and standard error.
TEST(ValidUtf8, TheLogAndTheNoticesHoldOnlyUtf8) {
    // The log outlives a single test, so lines left by earlier ones would upset the count of two
    // below.
    engine::debug_log().clear();
    engine::log("platform: store /tmp/d\xFF/prefs.sqlite3");
    engine::log_error("settings: last read: 'Bad \xC3\x28'");
    const auto texts = engine::debug_log().texts();
    // An ASSERT, since the indexing that follows needs both lines to be there.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "platform: store /tmp/d" + R + "/prefs.sqlite3");
    // C3 needs a continuation byte after it and 28 is a plain "(", so only C3 is replaced and the
    // bracket stays.
    EXPECT_EQ(texts[1], "settings: last read: 'Bad " + R + "('");
    engine::debug_log().clear();

    engine::Notices board;
    board.post("Progress could not be saved: disk full (/tmp/d\xFF/prefs.sqlite3)");
    ASSERT_EQ(board.texts().size(), 1u);
    EXPECT_EQ(board.texts()[0], "Progress could not be saved: disk full (/tmp/d" + R + "/prefs.sqlite3)");
}

}  // namespace
