/*
 * Checks the path from a file to a JSON document or a readable error. read_capped_file takes in
 * the text up to a byte cap, parse_json turns text into a document or into a fault with line,
 * column and place, read_json_file joins the two, and load_settings falls back to its defaults
 * when they refuse. A failure leaves a definite state behind: the text is emptied after a failed
 * read, and the target document is untouched after a failed parse.
 */
#include "engine/core/json_file.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "engine/platform/settings.h"
#include "support/process.h"

using namespace engine;
using skyrun_test::TempDir;
using skyrun_test::write_text;

namespace {

// nested(3, "1") gives [[[1]]], so depth is the number of levels, and the innermost bracket sits
// at that column.
std::string nested(int depth, const std::string& inner = "") {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

TEST(JsonFile, ReadsUpToItsCapAndRefusesMoreWithoutReadingOn) {
    TempDir dir("jsonfile");
    write_text(dir.path + "/ten.json", "[1,2,3,4] ");  // 10 bytes
    struct Case {
        const char* name;
        std::string path;
        size_t cap;
        const char* fault;  // "" when it reads
    } cases[] = {
        {"under the cap", dir.path + "/ten.json", 11, ""},
        {"at the cap", dir.path + "/ten.json", 10, ""},
        {"one byte over", dir.path + "/ten.json", 9, "ten.json: larger than 9 bytes"},
        // A device that never ends: stops at the cap instead of growing until memory runs out.
        {"endless device", "/dev/zero", 1 << 16, "/dev/zero: larger than 65536 bytes"},
        {"missing", dir.path + "/none.json", 100, "none.json: cannot be read (No such file"},
        {"a folder", dir.path, 100, ": cannot be read (Is a directory)"},
    };
    for (const auto& c : cases) {
        // The text starts out filled so that a refused read has to empty it; a reader that merely
        // left it alone would fail below.
        std::string text = "stale", error;
        const bool ok = read_capped_file(c.path, c.cap, text, error);
        if (!*c.fault) {
            EXPECT_TRUE(ok) << c.name << ": " << error;
            EXPECT_EQ(text, "[1,2,3,4] ") << c.name;
        } else {
            EXPECT_FALSE(ok) << c.name;
            EXPECT_NE(error.find(c.fault), std::string::npos) << c.name << ": " << error;
            EXPECT_TRUE(text.empty()) << c.name;
        }
    }
}

TEST(JsonFile, EveryParseFaultComesBackWithLineColumnAndPlace) {
    // Depth counts objects and lists alike. Under the key "k" the object is level 1, so the 256th
    // bracket is level 257; with 6 characters before the brackets, the fault is at column 6 + 256
    // = 262.
    struct Case {
        const char* name;
        std::string text;
        // Both count from 1 and point at the start of the faulty token: in [0, 1, -2e999] the
        // minus is the 8th character. Text that is cut short is reported one past its end, so the
        // 11 characters of {"steps": [ give column 12.
        size_t line, column;
        // A path of keys and list indexes from the root; indexes count from 0, so /2 is the third
        // element.
        const char* at;
        const char* what;
    } cases[] = {
        {"too large a number", "{\"audio\": {\n  \"master\": 1e400}}", 2, 13, "/audio/master", "number out of range"},
        {"too large in a list", "[0, 1, -2e999]", 1, 8, "/2", "number out of range"},
        {"bad syntax", "{\"a\": [1,\n 2,,]}", 2, 4, "/a/2", "malformed JSON"},
        {"cut short", "{\"steps\": [", 1, 12, "/steps/0", "malformed JSON"},
        {"empty", "", 1, 1, "", "malformed JSON"},
        {"trailing text", "{} x", 1, 4, "", "malformed JSON"},
        {"257 deep", nested(257), 1, 257, "", "nested deeper than 256 levels"},
        {"deep under a key", "{\"k\": " + nested(256) + "}", 1, 262, "/k", "nested deeper than 256 levels"},
        // Far deeper than anything may recurse through: refused at level 257, not walked.
        {"100000 deep", nested(100000), 1, 257, "", "nested deeper than 256 levels"},
    };
    for (const auto& c : cases) {
        // Starts as a value that none of the texts holds, so any write to the document by a failed
        // parse would show.
        nlohmann::json doc = 7;
        JsonError e;
        EXPECT_FALSE(parse_json(c.text, doc, e)) << c.name;
        EXPECT_EQ(e.line, c.line) << c.name << ": " << e.message("f.json");
        EXPECT_EQ(e.column, c.column) << c.name << ": " << e.message("f.json");
        // Just the start of the place is compared, so a row with an empty place accepts whatever
        // is reported.
        EXPECT_EQ(e.at.substr(0, std::string(c.at).size()), c.at) << c.name << ": " << e.at;
        EXPECT_NE(e.what.find(c.what), std::string::npos) << c.name << ": " << e.what;
        EXPECT_EQ(doc, 7) << c.name << ": a refused text leaves the target alone";
        // rfind from position 0 gives 0 exactly when the message starts with this text.
        EXPECT_EQ(e.message("f.json").rfind("f.json: line " + std::to_string(c.line) + ", column " +
                                                 std::to_string(c.column) + ": ",
                                             0),
                  0u)
            << c.name << ": " << e.message("f.json");
    }
}

TEST(JsonFile, DepthCountsOnlyRealNestingAndTheLimitItselfIsFine) {
    nlohmann::json doc;
    JsonError e;
    // 256 levels still parse; the level after that is the first one refused.
    ASSERT_TRUE(parse_json(nested(256, "1"), doc, e)) << e.message("f");
    // Brackets inside strings (escaped quotes included) are text, not nesting.
    const std::string quoted = "[\"\\\"" + std::string(300, '[') + "\", 1]";
    // The string holds an escaped quote and then 300 brackets. A depth count that took the escaped
    // quote for the end of the string would see more than 256 levels and refuse it.
    ASSERT_TRUE(parse_json(quoted, doc, e)) << e.message("f");
    EXPECT_EQ(doc[1], 1);
    // Values at the edges of the range: close to the largest double, the smallest one above zero
    // in size, and 2^64 - 1, which has to stay a whole number since a double would round it.
    ASSERT_TRUE(parse_json(R"({"big": 1.7e308, "small": -4.9e-324, "whole": 18446744073709551615})", doc, e))
        << e.message("f");
    EXPECT_EQ(doc["whole"].get<unsigned long long>(), 18446744073709551615ull);
}

TEST(JsonFile, ReadJsonFileGivesOneMessageForEitherFault) {
    TempDir dir("jsonfile");
    // At 12 bytes this file is well under the cap of 100, so it reaches the parser. The other one
    // has 202 bytes and is refused before any parsing.
    write_text(dir.path + "/bad.json", "{\"a\": 1e400}");
    write_text(dir.path + "/big.json", "[" + std::string(200, ' ') + "]");
    nlohmann::json doc;
    std::string error;
    EXPECT_FALSE(read_json_file(dir.path + "/bad.json", 100, doc, error));
    EXPECT_EQ(error.rfind(dir.path + "/bad.json: line 1, column 7: number out of range", 0), 0u) << error;
    EXPECT_FALSE(read_json_file(dir.path + "/big.json", 100, doc, error));
    EXPECT_EQ(error, dir.path + "/big.json: larger than 100 bytes");
}

// settings.json goes through the same reader: a value no double holds is refused by its key
// like any other bad value (the defaults, one log line), never an abort.
TEST(JsonFile, SettingsRefuseHugeNumbersByKeyAndUseTheDefaults) {
    TempDir dir("settings");
    // 4294967297 is 2^32 + 1 and would turn into a width of 1 if it were cut to 32 bits, so it has
    // to be refused. In the last row the string alone is 1048576 bytes, and the text around it
    // takes the file over the cap.
    struct Case {
        const char* name;
        std::string text;
        const char* fault;
    } cases[] = {
        {"1e400 volume", "{\"audio\": {\"master\": 1e400}}", ": audio.master: line 1, column 22: number out of range"},
        {"1e400 width", "{\"window\": {\"width\": 1e400}}", ": window.width: line 1, column 22: number out of range"},
        {"huge whole", "{\"window\": {\"width\": 4294967297}}", ": window.width: expected a whole number"},
        {"too deep", "{\"keys\": " + nested(300) + "}", ": keys"},
        {"too large", "{\"promo\": {\"feed\": \"" + std::string(1u << 20, 'x') + "\"}}", ": larger than 1048576 bytes"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.path + "/settings.json";
        write_text(path, c.text);
        // Emptied for each row, since the count of exactly one entry below would otherwise include
        // the rows before.
        debug_log().clear();
        const Settings s = load_settings(path);
        EXPECT_EQ(s.audio.master, Settings{}.audio.master) << c.name;
        EXPECT_EQ(s.window.width, Settings{}.window.width) << c.name;
        const auto entries = debug_log().entries();
        ASSERT_EQ(entries.size(), 1u) << c.name;
        EXPECT_TRUE(entries[0].error) << c.name;
        EXPECT_EQ(entries[0].text.rfind("settings: " + path, 0), 0u) << c.name << ": " << entries[0].text;
        EXPECT_NE(entries[0].text.find(c.fault), std::string::npos) << c.name << ": " << entries[0].text;
        EXPECT_NE(entries[0].text.find("using the defaults"), std::string::npos) << c.name;
    }
}

}  // namespace
