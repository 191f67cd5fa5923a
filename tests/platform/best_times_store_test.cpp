// Best times in the device store: a table of their own beside the integer entries, written
// at once in a transaction of their own, read back warily.
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/platform/prefs.h"
#include "store_on_disk.h"
#include "support/process.h"
#include "support/sql.h"

namespace {

namespace fs = std::filesystem;
using engine::BestTime;
using engine::MemoryPrefStore;
using engine::SqlitePrefStore;
using Entries = std::map<std::string, int>;
using Bests = std::map<int, BestTime>;

// Holds zeros among its values, so comparing whole maps tells a stored 0 from a missing key.
const Entries kProgress = {{"level", 4},   {"levelUnlock", 5},   {"score", 0},        {"rateUs", 9},
                           {"control", 1}, {"swordSelected", 1}, {"sword1Unlock", 0}, {"sword2Unlock", 0},
                           {"PolicyAgreed", 1}};


using store_test::progress_on_disk;

// Counts through a read-only connection of its own, so the answer comes from the file and not from
// a store's memory. If the query fails, n stays -1, which no real count can equal.
int rows_in_bests(const fs::path& p) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(p.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    int n = -1;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM bests", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

// Gives a test a folder that TearDown removes and an empty debug log. The log is shared by the
// whole process, so without clear() a line from an earlier test could satisfy logged_error.
class BestsStoreTest : public testing::Test {
protected:
    void SetUp() override {
        engine::debug_log().clear();
        dir_ = skyrun_test::temp_dir("bests");
        path_ = dir_ / "prefs.sqlite3";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A file holding the saved progress, as a player's would.
    void save_progress() {
        SqlitePrefStore s(path_.string());
        for (const auto& [k, v] : kProgress) s.set_int(k, v);
        s.flush();
    }
    bool logged_error(const std::string& part) {
        for (const auto& e : engine::debug_log().entries())
            if (e.error && e.text.find(part) != std::string::npos) return true;
        return false;
    }

    fs::path dir_;
    fs::path path_;
};

// --- the in-memory store ------------------------------------------------------------------

TEST(MemoryBests, KeepsBestsApartFromTheEntriesThatDeleteAllAndFlushTouch) {
    MemoryPrefStore s;
    EXPECT_FALSE(s.best(1).has_value());
    EXPECT_TRUE(s.set_best(1, {12.5, 3}));
    EXPECT_TRUE(s.set_best(1, {11.0, 2}));  // the store keeps what it is given; the game judges
    s.set_int("level", 2);
    s.delete_all();
    s.flush();
    EXPECT_EQ(s.best(1), (BestTime{11.0, 2}));
    EXPECT_TRUE(s.flushed().empty());
    EXPECT_TRUE(s.delete_bests());
    EXPECT_TRUE(s.bests().empty());
}

// --- the SQLite store ---------------------------------------------------------------------

TEST_F(BestsStoreTest, ABestIsOnDiskAtOnceAndLeavesTheProgressAsItWas) {
    save_progress();
    {
        SqlitePrefStore s(path_.string());
        const int flushes = s.flush_count();
        ASSERT_TRUE(s.set_best(3, {83.417, 40}));
        ASSERT_TRUE(s.set_best(12, {0.0, INT_MIN}));
        ASSERT_TRUE(s.set_best(3, {80.5, 41}));
        EXPECT_EQ(s.flush_count(), flushes) << "a best needs no flush";
        s.set_int("level", 9);  // never flushed: must not ride along with a best
        ASSERT_TRUE(s.set_best(5, {1e6, INT_MAX}));
        // Read from the file while the store is still open: level is 4 there although memory says
        // 9, so set_best did not save waiting entries along with the best.
        EXPECT_EQ(progress_on_disk(path_), kProgress);
    }
    SqlitePrefStore again(path_.string());
    EXPECT_EQ(again.bests(), (Bests{{3, {80.5, 41}}, {5, {1e6, INT_MAX}}, {12, {0.0, INT_MIN}}}));
    EXPECT_EQ(again.all(), kProgress);
    EXPECT_FALSE(logged_error("best time"));
}

TEST_F(BestsStoreTest, AProgressResetOfTheStoreLeavesTheBestsAndClearingThemLeavesTheProgress) {
    save_progress();
    {
        SqlitePrefStore s(path_.string());
        s.set_best(2, {30.0, 5});
        s.delete_all();
        s.flush();
    }
    {
        SqlitePrefStore s(path_.string());
        EXPECT_TRUE(s.all().empty());
        EXPECT_EQ(s.best(2), (BestTime{30.0, 5}));
        for (const auto& [k, v] : kProgress) s.set_int(k, v);
        s.flush();
        // No flush follows: the next store finds no bests, so the deletion reached the file by
        // itself.
        EXPECT_TRUE(s.delete_bests());
    }
    SqlitePrefStore s(path_.string());
    EXPECT_TRUE(s.bests().empty());
    EXPECT_EQ(s.all(), kProgress);
}

// --- values that are not a best: no best for that level, a log line, nothing else lost ---

struct BadRow {
    const char* name;
    const char* values;    // (level, seconds, points) as SQL
    int level;             // the level it would be for (0: none)
    const char* logged;
};

// GoogleTest finds this by argument type, so it must stay in the namespace of BadRow; with it a
// failure names the case rather than printing the struct's bytes.
void PrintTo(const BadRow& c, std::ostream* os) { *os << c.name; }

class BadBestRow : public BestsStoreTest, public testing::WithParamInterface<BadRow> {};

// Reads a table with one sound and one odd row, and expects the odd one to cost nothing but
// itself: the file is not moved aside, level 7 still reads, and the row stays on disk until a real
// best for that level replaces it.
TEST_P(BadBestRow, ReadsAsNoBestWithALogLineAndDamagesNothing) {
    const BadRow& c = GetParam();
    save_progress();
    // A table as loose as an editor could leave it, holding one sound row and one odd one.
    skyrun_test::ExecSql(path_, "DROP TABLE bests; CREATE TABLE bests(level INTEGER PRIMARY KEY, seconds REAL, points INTEGER);"
                    "INSERT INTO bests VALUES(7, 45.5, 12);"
                    "INSERT INTO bests VALUES" + std::string(c.values) + ";");
    // A fatal failure inside a helper ends only the helper, so the test has to stop here itself.
    if (HasFatalFailure()) return;
    engine::debug_log().clear();

    SqlitePrefStore s(path_.string());
    EXPECT_TRUE(s.persistent());
    EXPECT_TRUE(s.moved_aside_to().empty()) << "the file is sound; only a row is odd";
    EXPECT_EQ(s.bests(), (Bests{{7, {45.5, 12}}}));
    EXPECT_TRUE(logged_error(c.logged)) << "expected a line with: " << c.logged;
    EXPECT_EQ(s.all(), kProgress);
    EXPECT_EQ(rows_in_bests(path_), 2) << "the odd row is left in the file as it was";

    if (c.level != 0) {
        // A real best of that level replaces it.
        ASSERT_TRUE(s.set_best(c.level, {50.0, 1}));
        EXPECT_EQ(SqlitePrefStore(path_.string()).best(c.level), (BestTime{50.0, 1}));
    }
    EXPECT_EQ(progress_on_disk(path_), kProgress);
}

// A column type in SQLite converts a value only where it can, which lets these rows in: 'fast'
// stays text in the REAL column, and 2.5 stays fractional in the INTEGER one. 9e999 is too large
// for a double and becomes infinity. 5000000000 fits SQLite's 64-bit integer but is past INT_MAX,
// 2147483647, so reading it as an int without a check would give another number.
const BadRow kBadRows[] = {
    {"TextTime", "(3, 'fast', 10)", 3, "best time of level 3 in"},
    {"NegativeTime", "(3, -12.5, 10)", 3, "(time is -12.5"},
    {"NaNTime", "(3, NULL, 10)", 3, "(time is nothing"},  // SQLite keeps a NaN as NULL
    {"InfiniteTime", "(3, 9e999, 10)", 3, "best time of level 3"},
    {"HugeTime", "(3, 1e300, 10)", 3, "best time of level 3"},
    {"TextPoints", "(3, 20.0, 'lots')", 3, "(points are text 'lots'"},
    {"FractionalPoints", "(3, 20.0, 2.5)", 3, "(points are 2.5"},
    {"HugePoints", "(3, 20.0, 5000000000)", 3, "(points are 5000000000"},
    {"BlobTime", "(3, x'00ff', 10)", 3, "(time is a blob"},
    {"LevelZero", "(0, 20.0, 10)", 0, "is for no level (0)"},
    {"NegativeLevel", "(-4, 20.0, 10)", 0, "is for no level (-4)"},
    {"HugeLevel", "(123456789, 20.0, 10)", 0, "is for no level (123456789)"},
};

INSTANTIATE_TEST_SUITE_P(Rows, BadBestRow, testing::ValuesIn(kBadRows),
                         [](const auto& info) { return std::string(info.param.name); });

struct ForeignTable {
    const char* name;
    const char* sql;
};

void PrintTo(const ForeignTable& c, std::ostream* os) { *os << c.name; }

class ForeignBestsTable : public BestsStoreTest, public testing::WithParamInterface<ForeignTable> {};

// The file is a sound database and only its bests is foreign, so the store stays persistent for
// the entries while best times live in memory. set_best then returns false, yet best() gives the
// new value for the rest of the run.
TEST_P(ForeignBestsTable, KeepsBestsInMemoryOnlyAndLeavesTheFileAndTheProgressAlone) {
    save_progress();
    skyrun_test::ExecSql(path_, std::string("DROP TABLE bests;") + GetParam().sql);
    if (HasFatalFailure()) return;
    engine::debug_log().clear();

    SqlitePrefStore s(path_.string());
    EXPECT_TRUE(s.persistent());
    EXPECT_TRUE(s.moved_aside_to().empty());
    EXPECT_EQ(s.all(), kProgress);
    EXPECT_TRUE(logged_error("platform: best times in " + path_.string() + " cannot be used"));
    engine::debug_log().clear();
    EXPECT_FALSE(s.set_best(2, {10.0, 1}));
    EXPECT_EQ(s.best(2), (BestTime{10.0, 1})) << "the run goes on with it";
    EXPECT_TRUE(logged_error("best time of level 2 not saved"));
    s.set_int("level", 6);
    s.flush();  // the progress still saves
    Entries want = kProgress;
    want["level"] = 6;
    EXPECT_EQ(progress_on_disk(path_), want);
}

// The view has the right column names but is still no table: SQLite refuses inserts into a plain
// view. Matching names alone are therefore not enough for the store to keep bests there.
INSTANTIATE_TEST_SUITE_P(
    Tables, ForeignBestsTable,
    testing::Values(ForeignTable{"OtherColumns", "CREATE TABLE bests(name TEXT, score BLOB);"},
                    ForeignTable{"AView", "CREATE VIEW bests AS SELECT 1 AS level, 2 AS seconds, 3 AS points;"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- a store that cannot take the write ---------------------------------------------------

TEST_F(BestsStoreTest, ALockedFileKeepsNoBestLogsWhyAndTheGameGoesOn) {
    save_progress();
    SqlitePrefStore s(path_.string());
    // With no wait for locks, the set_best that meets the lock fails at once instead of holding
    // the test up until a timeout.
    s.set_busy_timeout_ms(0);
    ASSERT_TRUE(s.set_best(1, {60.0, 0}));

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock straight away, before any change is made, so the
    // store's write meets a busy file.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    engine::debug_log().clear();
    EXPECT_FALSE(s.set_best(1, {50.0, 0}));
    EXPECT_TRUE(logged_error("platform: best time of level 1 not saved to " + path_.string()));
    EXPECT_EQ(s.best(1), (BestTime{50.0, 0}));  // for this run
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    EXPECT_EQ(SqlitePrefStore(path_.string()).best(1), (BestTime{60.0, 0})) << "the old best is on disk";
    EXPECT_EQ(progress_on_disk(path_), kProgress);
    ASSERT_TRUE(s.set_best(1, {40.0, 0}));  // the lock is gone: the next best is kept
    EXPECT_EQ(SqlitePrefStore(path_.string()).best(1), (BestTime{40.0, 0}));
}

TEST_F(BestsStoreTest, AFileThatCannotBeOpenedKeepsBestsForTheRunOnly) {
    const fs::path p = dir_ / "no-such-dir" / "prefs.sqlite3";
    SqlitePrefStore s(p.string());
    ASSERT_FALSE(s.persistent());
    engine::debug_log().clear();
    EXPECT_FALSE(s.set_best(4, {20.0, 2}));
    EXPECT_EQ(s.best(4), (BestTime{20.0, 2}));
    EXPECT_TRUE(logged_error("platform: best time of level 4 not saved: " + p.string() + " cannot be written (the file could not be opened); kept in memory, every save tries again"));
    EXPECT_FALSE(fs::exists(dir_ / "no-such-dir"));
    // Once the folder is there, the next save takes the best along.
    fs::create_directories(dir_ / "no-such-dir");
    // A best is normally written by set_best itself, but one that failed is still pending; flush
    // tries to open the file again and writes it.
    s.flush();
    EXPECT_TRUE(s.persistent());
    EXPECT_FALSE(s.save_pending());
    EXPECT_EQ(SqlitePrefStore(p.string()).best(4), (BestTime{20.0, 2}));
}

// --- durability: a best-time write is the old best or the new one, even when killed ---

// The child: a new best of level 3 over and over (one second less each time), reporting
// each once set_best has returned.
[[noreturn]] void keep_bests_forever(const std::string& path, int report_fd) {
    engine::debug_log().set_capture(false);
    SqlitePrefStore s(path);
    // Picks up where the child before it was killed. Time and points both come from n, so n can be
    // got back from the time: 999958 seconds gives 1e6 - 999958 = 42, and the next write is
    // {999957, 43}. With no best stored, n starts at 0.
    int n = static_cast<int>(std::lround(1e6 - s.best(3).value_or(BestTime{1e6, 0}).seconds));
    for (;;) {
        ++n;
        if (!s.set_best(3, {1e6 - n, n})) _exit(4);
        // The report follows the write, so a reported n is already kept; a kill between the two
        // leaves the file one ahead of the report.
        if (write(report_fd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) _exit(3);
    }
}

TEST_F(BestsStoreTest, AKilledGameLeavesTheOldBestOrTheNewOneAndTheProgressWhole) {
    save_progress();
    {
        SqlitePrefStore s(path_.string());
        ASSERT_TRUE(s.set_best(3, {1e6, 0}));  // n = 0
        ASSERT_TRUE(s.set_best(8, {33.0, 3}));  // another level, never rewritten
    }
    constexpr int kRounds = 25;
    int on_disk = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::optional<int> last = skyrun_test::kill_writer_mid_write(
            round, [&](int fd) { keep_bests_forever(path_.string(), fd); });
        ASSERT_TRUE(last.has_value());
        const int reported = *last;

        engine::debug_log().clear();
        SqlitePrefStore s(path_.string());
        ASSERT_TRUE(s.persistent());
        ASSERT_TRUE(s.moved_aside_to().empty());
        ASSERT_FALSE(logged_error("best time")) << "a row was torn";
        const std::optional<BestTime> best = s.best(3);
        ASSERT_TRUE(best.has_value()) << "the best vanished";
        const int found = best->points;
        // Both values were made from one n, so 42 points belong with 999958 seconds; another pair
        // would mix two writes.
        EXPECT_EQ(best->seconds, 1e6 - found) << "time and points of different writes";
        // on_disk is what the last round found and reported is what this child last confirmed, so
        // the file may not be below either. The child reports before it writes again, so it can be
        // ahead by one at most: with 42 reported, 42 or 43 is right, while 41 is a lost write.
        const int floor = std::max(on_disk, reported);
        EXPECT_GE(found, floor) << "a best that was written is gone";
        EXPECT_LE(found, floor + 1);
        on_disk = found;
        EXPECT_EQ(s.best(8), (BestTime{33.0, 3}));
        EXPECT_EQ(s.all(), kProgress);
    }
    RecordProperty("bests_on_disk", on_disk);
    // Guards against an empty success: if the children were killed before they wrote much, the
    // checks above would pass with little tested. With 25 rounds, the best must have reached at
    // least 12.
    EXPECT_GE(on_disk, kRounds / 2);
}

}  // namespace
