// Text that is not UTF-8, from wherever it enters the game (a promo feed over the network, a
// key in the device store, a recording, the command line, a folder's name), reaches the report,
// the log and standard error as UTF-8 with U+FFFD in its place; the run never stops over it.
// And a report that cannot be written completely is its own exit status.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stb_image_write.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/runner.h"
#include "engine/core/recording.h"
#include "engine/core/utf8.h"
#include "support/http_server.h"
#include "support/process.h"
#include "support/sql.h"

namespace foreign_text {
namespace {

using nlohmann::json;
using skyrun_test::read_text;
using skyrun_test::run_process;
using skyrun_test::TempDir;
namespace fs = std::filesystem;

// Spelled as bytes so that expected texts can be joined from it. One stands for each refused byte
// in these tests: "\xFF\xC3" is expected as two.
const std::string R = "\xEF\xBF\xBD";  // U+FFFD

// The report must read back as JSON: nlohmann's parser refuses text that is not UTF-8.
json report_at(const std::string& path) {
    // The raw bytes are checked before parsing, so a bad report is first recorded as an encoding
    // failure; the parser would then throw on the same text.
    const std::string text = read_text(path);
    EXPECT_TRUE(engine::is_valid_utf8(text));
    return json::parse(text);
}

bool log_has(const json& report, const std::string& needle) {
    for (const auto& l : report["log"])
        if (l["text"].get<std::string>().find(needle) != std::string::npos) return true;
    return false;
}

// Both inserts go to the front, so the env prefix has to be added second: the command becomes env,
// the feed setting, the binary, its options. With an empty feed there is no prefix and the run
// inherits the environment as it is.
skyrun_test::ProcessResult skyrun(std::vector<std::string> args, const std::string& feed = {}) {
    args.insert(args.begin(), {SKYRUN_BINARY, "--headless", "--scenes", SKYRUN_SCENES_DIR});
    if (!feed.empty()) args.insert(args.begin(), {"/usr/bin/env", "SKYRUN_PROMO_FEED=" + feed});
    return run_process(args);
}

// The callback for stb's PNG writer, which hands back the pointer it was given as ctx. The size is
// passed on because PNG data holds zero bytes, where a plain C string would end.
void append(void* ctx, void* data, int size) {
    static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

std::string small_png() {
    std::vector<unsigned char> rgba(8 * 8 * 4, 90);
    std::string out;
    // 8 by 8 pixels of 4 bytes each; the last argument is the length of a row, 8 * 4 = 32 bytes.
    stbi_write_png_to_func(append, &out, 8, 8, 4, rgba.data(), 8 * 4);
    return out;
}

// The title goes in unescaped and in the first game alone, so entities and CDATA in it reach the
// game's parser as markup. The images are on the same test server, so no outside host is needed
// for them.
std::string feed_with_title(const skyrun_test::TestHttpServer& srv, const std::string& title) {
    std::string games;
    for (int n = 1; n <= 3; ++n)
        games += "<game id=\"" + std::to_string(n) + "\"><promoText>" + (n == 1 ? title : "Game " + std::to_string(n)) +
                 "</promoText><thumbURL>" + srv.url("/img/" + std::to_string(n) + ".png") +
                 "</thumbURL><Link>https://games.example/" + std::to_string(n) + "</Link></game>";
    return "<games><count id=\"3\"/>" + games + "</games>";
}

TEST(ForeignText, PromoTitlesFromTheNetworkAreShownAndReportedAsUtf8) {
    struct Case {
        const char* name;
        std::string served;
        std::string shown;
    };
    // C3 opens a two-byte sequence but 28 is "(", so one byte is replaced and the bracket stays.
    // D800 written out as UTF-8 would be the three bytes ED A0 80, hence three replacements. In
    // these literals a hex escape swallows all hex digits that follow, so the text after one must
    // not start with 0-9 or a-f.
    const Case cases[] = {
        {"a broken two-byte sequence", "Bad \xC3\x28", "Bad " + R + "("},
        {"a surrogate by entity", "Bad &#xD800; one", "Bad " + R + R + R + " one"},
        {"a stray byte in CDATA", "<![CDATA[Go \xFF fly]]>", "Go " + R + " fly"},
        {"good text untouched", "Fl\xC3\xBCgel &#x2708;", "Fl\xC3\xBCgel \xE2\x9C\x88"},
    };
    for (const Case& c : cases) {
        // A new folder and server per case, so nothing stored or served for one title can show up
        // in the next.
        TempDir dir("foreign-feed");
        skyrun_test::TestHttpServer srv;
        srv.serve_text("/feed.xml", feed_with_title(srv, c.served), "text/xml");
        for (int n = 1; n <= 3; ++n) srv.serve_bytes("/img/" + std::to_string(n) + ".png", small_png(), "image/png");
        // An hour of menu in game time gives the local server many times what it needs.
        auto r = skyrun({"--scene", "MainMenu", "--seconds", "3600", "--data-dir", dir.path + "/data", "--report",
                    dir.path + "/r.json"},
                   srv.url("/feed.xml"));
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
        const json rep = report_at(dir.path + "/r.json");
        // The default "" turns a text missing from the report into a plain mismatch. Banner and
        // icon are both expected to show the first game, the one that carries the title.
        EXPECT_EQ(rep["texts"].value("Canvas/Mainmenu/PromoBanner/Text", ""), c.shown) << c.name;
        EXPECT_EQ(rep["texts"].value("Canvas/Mainmenu/PromoIcon/Name", ""), c.shown) << c.name;
    }
}


// Counts the rows through its own read-only connection. The key is compared as hex so that its odd
// bytes need not pass through SQL text; hex() gives capital digits, so hex_key must be in capitals
// too.
int rows_keyed(const std::string& file, const std::string& hex_key) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    const std::string sql = "SELECT count(*) FROM prefs WHERE hex(key) = '" + hex_key + "'";
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    // count(*) yields one row even when nothing matches, so any other answer is an error. It
    // becomes -1, which cannot be taken for a count of 0.
    const int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
    // The statement goes first: sqlite3_close refuses to close a connection that still has one
    // open.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

// Another program's row keyed "Bad \xC3\x28": every run on that store goes on, says so once
// in UTF-8, and leaves the row as it is through the game's own saves.
TEST(ForeignText, AStoreKeyThatIsNotUtf8IsLoggedAndLeftAlone) {
    TempDir dir("foreign-store");
    // This run makes the store and its prefs table, which the insert below needs.
    auto r = skyrun({"--level", "3", "--seconds", "0.2", "--data-dir", dir.path, "--report", dir.path + "/first.json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string store = dir.path + "/prefs.sqlite3";
    // The cast turns the blob into text without checking it, so the bytes 42 61 64 20 C3 28 are
    // stored as they stand.
    skyrun_test::ExecSql(store, "INSERT INTO prefs(key, value) VALUES(CAST(X'42616420C328' AS TEXT), 5)");
    ASSERT_EQ(rows_keyed(store, "42616420C328"), 1);

    // Neither level is the 3 of the first run, so finding its number in the prefs proves that this
    // run saved.
    for (const char* level : {"2", "4"}) {
        r = skyrun({"--level", level, "--seconds", "0.2", "--data-dir", dir.path, "--report", dir.path + "/r.json"});
        ASSERT_EQ(r.status, 0) << r.err;
        const json rep = report_at(dir.path + "/r.json");
        EXPECT_TRUE(log_has(rep, "the key \"Bad " + R + "(\" is not UTF-8 text; its row is left as it is")) << rep["log"].dump(1);
        EXPECT_EQ(rep["prefs"].value("level", 0), std::stoi(level)) << "the game's own keys still save";
        EXPECT_EQ(rows_keyed(store, "42616420C328"), 1) << "the odd row survives the save";
    }
}

TEST(ForeignText, PathsAndARecordingsStoreKeyReachTheReportAsUtf8) {
    TempDir dir("foreign-paths");
    // FF cannot occur in UTF-8, and C3 has no continuation byte after it, so both are replaced
    // wherever this path is printed.
    const std::string data = dir.path + "/data \xFF\xC3";
    fs::create_directories(data);
    auto r = skyrun({"--level", "3", "--seconds", "0.5", "--offline", "--data-dir", data, "--watch",
                     "Canvas/Bad \xC3\x28", "--record", dir.path + "/run.rec", "--report", dir.path + "/r.json"},
                    "http://127.0.0.1:9/feed\xFF.xml");
    ASSERT_EQ(r.status, 0) << r.err;
    json rep = report_at(dir.path + "/r.json");
    // The watched object does not exist; it is still reported, under its repaired name.
    EXPECT_EQ(rep["objects"]["Canvas/Bad " + R + "("]["found"], false);
    EXPECT_TRUE(log_has(rep, "/data " + R + R + "/prefs.sqlite3")) << rep["log"].dump(1);
    EXPECT_TRUE(log_has(rep, "promo: feed http://127.0.0.1:9/feed" + R + ".xml")) << rep["log"].dump(1);

    engine::Recording rec;
    std::string err;
    // The recording just made serves as the base, so the added store key is the one difference
    // from a run known to be good.
    ASSERT_TRUE(engine::read_recording(dir.path + "/run.rec", rec, err)) << err;
    rec.store["Bad \xC3\x28"] = 9;
    ASSERT_TRUE(engine::write_recording(dir.path + "/odd.rec", rec, err)) << err;
    // The data folder is a new one, so the odd key can reach the prefs from the recording alone.
    r = skyrun({"--replay", dir.path + "/odd.rec", "--data-dir", dir.path + "/other", "--report", dir.path + "/re.json"});
    ASSERT_EQ(r.status, 0) << r.err;
    rep = report_at(dir.path + "/re.json");
    EXPECT_EQ(rep["prefs"].value("Bad " + R + "(", 0), 9);
    EXPECT_EQ(rep["replay"]["result"], "as recorded");

    // A refusal naming a path that is not UTF-8 is printed as UTF-8 too.
    r = skyrun({"--replay", data + "/missing.rec", "--report", dir.path + "/none.json"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("data " + R + R + "/missing.rec"), std::string::npos) << r.err;
}

TEST(ReportNotWritten, AFullDiskIsItsOwnExitStatusWithAMessage) {
    // This device opens normally and fails on writing with "No space left on device", which stands
    // in for a full disk.
    ASSERT_TRUE(fs::exists("/dev/full"));
    TempDir dir("report-full");
    struct Case {
        const char* report;
        const char* message;
    };
    // The two cases fail at different steps, the first while writing and the second already on
    // opening, and the messages keep them apart while the exit status is the same.
    const Case cases[] = {
        {"/dev/full", "/dev/full: the report could not be written completely (No space left on device)"},
        {"/nonexistent-folder/r.json", "/nonexistent-folder/r.json: cannot be written (No such file or directory)"},
    };
    for (const Case& c : cases) {
        auto r = skyrun({"--seconds", "0.2", "--data-dir", dir.path, "--report", c.report});
        EXPECT_EQ(r.status, skyrun::kReportNotWritten) << c.report << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // The same options with a writable path end in 0, so the status above came from the report and
    // not from the run.
    auto r = skyrun({"--seconds", "0.2", "--data-dir", dir.path, "--report", dir.path + "/r.json"});
    EXPECT_EQ(r.status, 0) << "a writable report is no fault: " << r.err;
}

}  // namespace
}  // namespace foreign_text
