// The device store when the file fights back: values of the wrong type, a locked file, a
// read-only one, a full disk, a table that refuses rows. Nothing saved is lost, the main
// thread is not held, and the player is told, with the path.
#include <signal.h>
#include <sqlite3.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/platform/notices.h"
#include "engine/platform/prefs.h"
#include "store_on_disk.h"
#include "support/process.h"
#include "support/sql.h"

namespace {

namespace fs = std::filesystem;
using engine::BestTime;
using engine::SqlitePrefStore;
using Entries = std::map<std::string, int>;


// A row exactly as the file holds it: its type and its SQL literal (a blob's bytes too).
std::string raw_row(const fs::path& p, const std::string& key) {
    sqlite3* db = nullptr;
    // This stays as the answer when the step below finds no row. It cannot be mistaken for a
    // stored value, because a found row always begins with its type name.
    std::string out = "(no row)";
    EXPECT_EQ(sqlite3_open_v2(p.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // typeof and quote together keep values apart that would look the same as plain text: the
    // integer 6 reads "integer 6", while the text '6' reads "text '6'". A NULL comes back as "null
    // NULL", so the column pointer is never null for a row that exists.
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT typeof(value) || ' ' || quote(value) FROM prefs WHERE key = ?1", -1, &st,
                                 nullptr),
              SQLITE_OK);
    sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    // The text belongs to the statement, so it has to be copied into the string before
    // sqlite3_finalize frees it.
    if (sqlite3_step(st) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

using store_test::progress_on_disk;

// Counts the error entries that contain this part, since the log was last cleared. The comparison
// is worth 1 or 0, so an entry that holds the part twice still counts once.
int error_lines_with(const std::string& part) {
    int n = 0;
    for (const auto& e : engine::debug_log().entries()) n += e.error && e.text.find(part) != std::string::npos;
    return n;
}

std::string newest_notice() {
    const auto texts = engine::notices().texts();
    return texts.empty() ? "(none)" : texts.back();
}

// Another program holding the file's write lock: a real SQLite lock on a second connection.
class WriteLock {
public:
    explicit WriteLock(const fs::path& p) {
        EXPECT_EQ(sqlite3_open(p.c_str(), &db_), SQLITE_OK);
        // IMMEDIATE takes the write lock right here. A plain BEGIN would wait for the first write,
        // and the store under test would then find nothing in its way.
        EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
    }
    ~WriteLock() { release(); }
    // May be called early and again by the destructor: db_ is null after the first call, so the
    // second does nothing. The lock's transaction never wrote anything, so rolling it back leaves
    // the file's rows as they were.
    void release() {
        if (!db_) return;
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
};

// The log and the notices are shared by the whole process, and the tests count lines and notices
// exactly, so both start empty for each test.
class StoreTrouble : public testing::Test {
protected:
    void SetUp() override {
        engine::debug_log().clear();
        engine::notices().clear();
    }
    void TearDown() override { engine::notices().clear(); }

    // The store is a local, so it is closed before this returns and the tests can change the file
    // with plain SQL afterwards. It also makes the tables, which some tests then drop and build
    // again in another shape.
    void save(const Entries& entries) {
        SqlitePrefStore s(path_.string());
        for (const auto& [k, v] : entries) s.set_int(k, v);
        s.flush();
    }

    skyrun_test::TempDir dir_{"store-trouble"};
    // Built from dir_, so it must stay declared after it: members are initialised in the order of
    // declaration.
    fs::path path_ = fs::path(dir_.path) / "prefs.sqlite3";
};

// ---- values the game could not have written ----

struct WrongValue {
    // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
    // or underscores, as GoogleTest demands.
    const char* name;
    const char* sql;    // the value as an SQL literal
    const char* shown;  // what the log line says of it
};

// GoogleTest finds this by the argument's namespace, so it must stay beside WrongValue. Without it
// a failure would print the struct as raw bytes.
void PrintTo(const WrongValue& c, std::ostream* os) { *os << c.name; }

// The INTEGER column does not turn these into valid values: 'abc' stays text, and 7.9 and 1e20
// stay reals. Each range case has its own edge: -2147483649 is one below the lowest 32-bit
// integer, and 1e20 is whole but too big, so it must get the range message and not the one about
// whole numbers.
const WrongValue kWrongValues[] = {
    {"Text", "'abc'", "holds 'abc', not a whole number"},
    {"RealWithAFraction", "7.9", "holds 7.9, not a whole number"},
    {"Blob", "x'00ff10'", "holds a blob of 3 bytes, not a whole number"},
    {"Null", "NULL", "holds nothing (NULL), not a whole number"},
    {"Above32Bits", "10000000000", "holds 10000000000, outside the whole numbers the game keeps (32 bits)"},
    {"Below32Bits", "-2147483649", "holds -2147483649, outside the whole numbers the game keeps (32 bits)"},
    {"HugeWholeReal", "1e20", "holds 1e+20, outside the whole numbers the game keeps (32 bits)"},
};

class WrongStoredValue : public StoreTrouble, public testing::WithParamInterface<WrongValue> {};

TEST_P(WrongStoredValue, IsLoggedOnceReadsAsTheDefaultAndStaysOnDiskUntilTheGameWritesIt) {
    const WrongValue& c = GetParam();
    // A table as loose as an older build or an editor could leave it: NULL fits too.
    save({{"score", 5}});
    skyrun_test::ExecSql(path_, "DROP TABLE prefs; CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER) WITHOUT ROWID;"
                    "INSERT INTO prefs VALUES('score', 5), ('level', " + std::string(c.sql) + ");");
    // A fatal assertion inside a helper only leaves that helper, so the test has to stop itself
    // here, or it would go on with a file that was not prepared.
    if (HasFatalFailure()) return;
    const std::string before = raw_row(path_, "level");
    ASSERT_NE(before, "(no row)");
    engine::debug_log().clear();

    // The 1 in this line is the default that get_int is given below, so the two must change
    // together.
    const std::string line = "platform: store " + path_.string() + ": \"level\" " + c.shown +
                             "; the game uses 1 until it saves that key";
    {
        SqlitePrefStore s(path_.string());
        ASSERT_TRUE(s.persistent());
        EXPECT_TRUE(s.moved_aside_to().empty()) << "one odd value is no damaged file";
        // The row is in the file, yet the store treats the key as absent; that is why the default
        // applies and why all() lists only the score.
        EXPECT_FALSE(s.has_key("level"));
        EXPECT_EQ(s.get_int("level", 1), 1);
        // Read a second time on purpose: the count below must still be one line.
        EXPECT_EQ(s.get_int("level", 1), 1);
        EXPECT_EQ(s.get_int("score", 0), 5);
        EXPECT_EQ(s.all(), (Entries{{"score", 5}}));
        EXPECT_EQ(error_lines_with(line), 1) << "wanted once: " << line;
        // The wider search catches a second line about the same key in other words, which the
        // exact match above would miss.
        EXPECT_EQ(error_lines_with("\"level\""), 1);

        // A record saving every field writes the default it was given back: no change.
        s.set_int("level", 1);
        // A real change, from 5 to 6, so that the flush has something to write. Otherwise the
        // untouched level row would prove nothing.
        s.set_int("score", 6);
        s.flush();
        EXPECT_EQ(raw_row(path_, "level"), before);
        EXPECT_EQ(raw_row(path_, "score"), "integer 6");
    }
    EXPECT_EQ(raw_row(path_, "level"), before) << "closing rewrote it";

    SqlitePrefStore again(path_.string());
    EXPECT_EQ(again.get_int("level", 1), 1);
    // A new store has to find the odd value again from the file, since nothing is carried over
    // from the one closed above.
    EXPECT_EQ(again.held_back().count("level"), 1u);
    // 4 differs from the default of 1, so this counts as a change. It replaces the odd row and
    // ends its holding back, unlike the write of 1 in the first store.
    again.set_int("level", 4);  // the game's own write
    again.flush();
    EXPECT_EQ(raw_row(path_, "level"), "integer 4");
    EXPECT_TRUE(again.held_back().empty());
    EXPECT_EQ(SqlitePrefStore(path_.string()).all(), (Entries{{"level", 4}, {"score", 6}}));
}

// Names each case after its WrongValue, as in Values/WrongStoredValue.<test>/Text, instead of by a
// bare index.
INSTANTIATE_TEST_SUITE_P(Values, WrongStoredValue, testing::ValuesIn(kWrongValues),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTrouble, AHeldBackValueGoesWithAResetAndAnUnreadOneIsStillLoggedOnce) {
    save({{"score", 5}});
    skyrun_test::ExecSql(path_, "INSERT INTO prefs VALUES('level', 'abc'), ('rateUs', 2.5);");
    if (HasFatalFailure()) return;
    {
        SqlitePrefStore s(path_.string());
        EXPECT_EQ(s.get_int("level", 1), 1);
        // rateUs is never read this run: the line comes at close, and the row stays.
        s.set_int("score", 9);
        s.flush();
    }
    // No default was ever asked for here, so the line cannot name one as it does for a key that
    // was read; it says that the row is left alone.
    EXPECT_EQ(error_lines_with("\"rateUs\" holds 2.5, not a whole number; left as it is"), 1);
    EXPECT_EQ(raw_row(path_, "rateUs"), "real 2.5");

    // A fresh store that has read neither odd key, so the reset has to clear rows that were never
    // asked for.
    SqlitePrefStore s(path_.string());
    s.delete_all();  // the player's reset clears everything, odd rows too
    s.flush();
    EXPECT_TRUE(progress_on_disk(path_).empty());
    // progress_on_disk returns whole numbers, so the raw row is checked too, to be sure the text
    // value went with the rest.
    EXPECT_EQ(raw_row(path_, "level"), "(no row)");
}

// Row 3 has text for its time, row 0 has a level of zero and row 5 is ordinary. A progress save
// and a new best for level 7 are then written, and all three must come through exactly as they
// were.
TEST_F(StoreTrouble, OddBestRowsAreNeverRewrittenByOtherWrites) {
    save({{"level", 2}});
    skyrun_test::ExecSql(path_, "DROP TABLE bests; CREATE TABLE bests(level INTEGER PRIMARY KEY, seconds REAL, points INTEGER);"
                    "INSERT INTO bests VALUES(3, 'fast', 10), (0, 20.0, 1), (5, 30.0, 2);");
    if (HasFatalFailure()) return;
    // Quotes each column, with a space after it, so types show: row 0 gives "0 20.0 1 " and the
    // text time keeps its quotes. The order by level makes the whole string comparable.
    auto rows = [&] {
        sqlite3* db = nullptr;
        std::string out;
        EXPECT_EQ(sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT quote(level), quote(seconds), quote(points) FROM bests ORDER BY level", -1, &st,
                           nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int i = 0; i < 3; ++i) out += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, i))) + " ";
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    };
    {
        SqlitePrefStore s(path_.string());
        EXPECT_FALSE(s.best(3).has_value());
        s.set_int("level", 3);
        s.flush();
        ASSERT_TRUE(s.set_best(7, {12.5, 4}));
    }
    EXPECT_EQ(rows(), "0 20.0 1 3 'fast' 10 5 30.0 2 7 12.5 4 ");
}

// ---- saves that do not land ----

TEST_F(StoreTrouble, ALockedFileCostsTheSaveAFewMillisecondsAndTheRetryLandsOnceTheLockGoes) {
    save({{"level", 1}});
    SqlitePrefStore s(path_.string());
    // Taken only after the store has opened, so it is the save that meets the lock and not the
    // opening.
    WriteLock lock(path_);
    s.set_int("level", 6);

    const auto t0 = std::chrono::steady_clock::now();
    s.flush();
    const auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_LT(took, std::chrono::milliseconds(100)) << "the main thread waited for the lock";
    RecordProperty("locked_save_us",
                   static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(took).count()));

    EXPECT_TRUE(s.save_pending());
    EXPECT_EQ(newest_notice(),
              "Progress could not be saved: the file is in use by another program (" + path_.string() + ")");
    // Only the start of the message is matched, up to SQLite's own reason; what follows it is left
    // open.
    EXPECT_EQ(error_lines_with("platform: prefs flush to " + path_.string() + " failed at begin (database is locked"),
              1);
    // Still locked: the next save fails the same way, and one notice stands for both.
    s.flush();
    // Equal notices are folded into one with a count: two failed flushes give one entry with
    // repeats at 2, not two entries.
    EXPECT_EQ(engine::notices().all().size(), 1u);
    EXPECT_EQ(engine::notices().all().back().repeats, 2);
    lock.release();
    // Letting go of the lock saves nothing by itself; level stays 1 on disk until the next flush.
    EXPECT_EQ(progress_on_disk(path_), (Entries{{"level", 1}}));

    // No value is set again before this: the 6 from before the lock was kept in memory and goes
    // now.
    s.flush();
    EXPECT_FALSE(s.save_pending());
    EXPECT_EQ(progress_on_disk(path_), (Entries{{"level", 6}}));
    EXPECT_EQ(newest_notice(), "Progress saved (" + path_.string() + ")");
    s.flush();
    // The two are the folded failure and the one "Progress saved" that follows it. Success is told
    // only after a failure, so this third kind of flush adds nothing.
    EXPECT_EQ(engine::notices().all().size(), 2u) << "a save after a good one says nothing";
}

TEST_F(StoreTrouble, ASavePendingAtCloseIsWrittenThenOrTheLogSaysItIsLost) {
    save({{"level", 1}});
    {
        SqlitePrefStore s(path_.string());
        WriteLock lock(path_);
        s.set_int("level", 7);
        s.flush();
        ASSERT_TRUE(s.save_pending());
        // Must come before the end of the block, where the store's destructor makes its last try
        // to write level 7.
        lock.release();
    }  // closing: the lock is gone, the pending save goes
    EXPECT_EQ(progress_on_disk(path_), (Entries{{"level", 7}}));

    {
        WriteLock lock(path_);
        // An optional lets reset() close the store at a chosen point, so the close can be timed
        // while the lock is still held.
        std::optional<SqlitePrefStore> s;
        s.emplace(path_.string());
        s->set_int("level", 8);
        s->flush();
        // The last try waits a little for the lock, then gives up: no hang at quit.
        const auto t0 = std::chrono::steady_clock::now();
        s.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
    }
    EXPECT_EQ(error_lines_with("platform: progress still not saved to " + path_.string() + " at close"), 1);
    // The 8 is gone for good, which the log line above admits; the 7 saved earlier is whole.
    EXPECT_EQ(progress_on_disk(path_), (Entries{{"level", 7}}));
}

TEST_F(StoreTrouble, ABestTheLockedFileRefusedGoesWithTheNextSave) {
    save({{"level", 2}});
    SqlitePrefStore s(path_.string());
    {
        WriteLock lock(path_);
        const auto t0 = std::chrono::steady_clock::now();
        // set_best goes to the file at once, without a flush, and returns false when the write
        // does not land. The best still counts in memory, as the next checks show.
        EXPECT_FALSE(s.set_best(4, {31.5, 3}));
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(100));
        EXPECT_EQ(s.best(4), (BestTime{31.5, 3}));
        EXPECT_TRUE(s.save_pending());
        EXPECT_EQ(newest_notice(),
                  "Best time could not be saved: the file is in use by another program (" + path_.string() + ")");
    }
    // Asked of a second store, since the first would answer from memory and hide that the file has
    // no such row yet.
    EXPECT_FALSE(SqlitePrefStore(path_.string()).best(4).has_value());
    s.set_int("level", 3);
    // One flush carries both the changed level and the best that was refused, and a single notice
    // covers them.
    s.flush();
    EXPECT_FALSE(s.save_pending());
    EXPECT_EQ(SqlitePrefStore(path_.string()).best(4), (BestTime{31.5, 3}));
    EXPECT_EQ(newest_notice(), "Progress saved (" + path_.string() + ")");
}

TEST_F(StoreTrouble, ATableThatRefusesTheRowsFailsTheSaveWithSQLitesReasonAndThePath) {
    save({{"level", 1}});
    skyrun_test::ExecSql(path_, "DROP TABLE prefs; CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, "
                    "value INTEGER NOT NULL CHECK(value < 100)) WITHOUT ROWID; INSERT INTO prefs VALUES('level', 1);");
    if (HasFatalFailure()) return;
    SqlitePrefStore s(path_.string());
    ASSERT_TRUE(s.persistent());
    // 500 breaks the rule of value < 100 in the table built above, so SQLite refuses this row
    // although the file itself can be written.
    s.set_int("score", 500);
    s.flush();
    EXPECT_TRUE(s.save_pending());
    const std::string notice = newest_notice();
    // rfind with position 0 only looks at the start, so it returns 0 just when the notice begins
    // with this text. What SQLite adds about the constraint is not compared.
    EXPECT_EQ(notice.rfind("Progress could not be saved: CHECK constraint failed", 0), 0u) << notice;
    EXPECT_NE(notice.find("(" + path_.string() + ")"), std::string::npos) << notice;
    EXPECT_EQ(progress_on_disk(path_), (Entries{{"level", 1}})) << "the failed save left the last one whole";
}

TEST_F(StoreTrouble, AWriteTheSystemRefusesFailsTheSaveAndTheNextOneLandsOnceItIsAllowed) {
    // Any system without mount namespaces can do this one: a file-size limit makes every
    // write past it fail (EFBIG, an I/O error to SQLite), as a disk giving out would.
    save({{"level", 1}});
    SqlitePrefStore s(path_.string());
    // Enough rows that the save cannot fit within the present size of the files, which is what the
    // limit below allows.
    for (int i = 0; i < 3000; ++i) s.set_int("filler-key-number-" + std::to_string(i), i);

    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that SQLite can report.
    const auto old_handler = signal(SIGXFSZ, SIG_IGN);
    rlimit tight = old;
    std::error_code ec;
    // With no -wal file, ec is set and the returned size means nothing, so the next line counts it
    // as 0.
    const auto wal = fs::file_size(path_.string() + "-wal", ec);
    // The larger of the two sizes: writing inside the present files still works and growing past
    // it fails. Only the soft limit is lowered, so the process may raise it again without special
    // rights.
    tight.rlim_cur = static_cast<rlim_t>(std::max(fs::file_size(path_), ec ? 0 : wal));
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    s.flush();
    // The limit holds for the whole process, so it is lifted straight after the flush, before the
    // checks open the file again or print anything.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, old_handler);

    EXPECT_TRUE(s.save_pending());
    const std::string notice = newest_notice();
    EXPECT_EQ(notice.rfind("Progress could not be saved: the disk", 0), 0u) << notice;
    EXPECT_NE(notice.find("(" + path_.string() + ")"), std::string::npos) << notice;
    EXPECT_EQ(progress_on_disk(path_), (Entries{{"level", 1}}));

    s.flush();
    EXPECT_FALSE(s.save_pending());
    // The 3000 fillers and level, all from the pending save, with nothing set again.
    EXPECT_EQ(progress_on_disk(path_).size(), 3001u);
}

using skyrun_test::in_child;

// A really full disk: a small tmpfs of the child's own (a mount namespace; as a normal
// user, inside a user namespace too). Skipped where the system allows neither.
TEST_F(StoreTrouble, ARealFullDiskFailsTheSaveSaysSoAndTheSaveLandsOnceThereIsRoom) {
    const std::string mnt = dir_.path + "/small-disk";
    fs::create_directories(mnt);
    const std::optional<std::string> got = in_child([&](int fd) {
        auto say = [&](const std::string& line) {
            if (write(fd, (line + "\n").data(), line.size() + 1) < 0) _exit(3);
        };
        // 77 is the exit status for a system that cannot do this, also used in as_unprivileged;
        // the test is then skipped and not failed.
        if (!skyrun_test::mount_small_disk(mnt, "256k")) _exit(77);
        engine::debug_log().set_capture(true);
        engine::notices().clear();
        const std::string path = mnt + "/prefs.sqlite3";
        const std::string filler = mnt + "/filler";
        {
            SqlitePrefStore s(path);
            s.set_int("level", 1);
            // Saved before the disk is filled, so there is a good row that the failed save must
            // leave alone: the "on disk 1" in the expected report.
            s.flush();
            // Everything else the disk can hold.
            {
                std::FILE* f = std::fopen(filler.c_str(), "wb");
                const std::string block(4096, 'x');
                // Flushing after each block makes a full disk show at once, instead of leaving the
                // data in stdio's buffer. The loop ends at the first short write or failed flush.
                while (f && std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
                }
                if (f) std::fclose(f);
            }
            for (int i = 0; i < 3000; ++i) s.set_int("filler-key-number-" + std::to_string(i), i);
            s.flush();
            say(s.save_pending() ? "pending" : "not pending");
            say(newest_notice());
            say("on disk " + std::to_string(progress_on_disk(path).size()));
            // Gives the space back; the flush after it has to land the same pending rows.
            fs::remove(filler);
            s.flush();
            say(s.save_pending() ? "pending" : "not pending");
            say("on disk " + std::to_string(progress_on_disk(path).size()));
        }
        // Done after the block has closed the store, because a file still open there would keep
        // the disk busy.
        umount(mnt.c_str());
    });
    if (!got) GTEST_SKIP() << "no mount namespace here to make a small disk in";
    EXPECT_EQ(*got, "pending\nProgress could not be saved: the disk is full (" + mnt +
                        "/prefs.sqlite3)\non disk 1\nnot pending\non disk 3001\n");
}

// Runs `body` in a child that cannot write files it does not own (as root: as nobody), and
// returns what it wrote to `fd`; nothing when the child could not drop its rights.
std::optional<std::string> as_unprivileged(const std::function<void(int fd)>& body) {
    return in_child([&](int fd) {
        // The group goes first: once the user is no longer root, the process may not change its
        // group. A normal user skips both calls and runs as it is.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(77);
        body(fd);
    });
}

TEST_F(StoreTrouble, AReadOnlyFileStillGivesTheProgressAndEverySaveSaysItCannotBeSaved) {
    save({{"level", 5}, {"score", 40}});
    // With no -wal file left, all saved rows are in the main file, so they can be read from it
    // once it is read-only.
    ASSERT_FALSE(fs::exists(path_.string() + "-wal")) << "folded in at close";
    // The folder stays writable (SQLite keeps its lock index beside the file); the file not.
    fs::permissions(dir_.path, fs::perms::all);
    // The owner loses the right to write as well, so this also holds when the tests run as a
    // normal user who owns the file.
    fs::permissions(path_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    const std::optional<std::string> got = as_unprivileged([&](int fd) {
        engine::debug_log().set_capture(true);
        engine::notices().clear();
        std::string report;
        {
            SqlitePrefStore s(path_.string());
            report += s.persistent() ? "open\n" : "not open: " + s.open_error() + "\n";
            report += "level " + std::to_string(s.get_int("level", 1)) + "\n";
            s.set_int("level", 6);
            s.flush();
            report += "notice " + newest_notice() + "\n";
            report += s.save_pending() ? "pending\n" : "not pending\n";
        }
        // Sent after the block has closed the store, so the last try at closing is part of what
        // the child goes through.
        if (write(fd, report.data(), report.size()) < 0) _exit(3);
    });
    fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write);
    if (!got) GTEST_SKIP() << "could not drop to an unprivileged user here";

    EXPECT_EQ(*got, "open\nlevel 5\nnotice Progress could not be saved: the file is read-only (" + path_.string() +
                        ")\npending\n");
    // The child's level 6 never reached the file, and the failed saves did not harm the two rows
    // it had.
    EXPECT_EQ(progress_on_disk(path_), (Entries{{"level", 5}, {"score", 40}}));
}

TEST_F(StoreTrouble, AFileThatCannotBeOpenedNamesItsPathInTheErrorAndTheNotice) {
    // SQLite creates a missing file but not a missing folder, so this open must fail.
    const fs::path p = fs::path(dir_.path) / "no-such-dir" / "prefs.sqlite3";
    std::string error;
    const auto store = SqlitePrefStore::open(p.string(), &error);
    ASSERT_NE(store, nullptr) << "a missing folder holds no progress to lose: play goes on in memory";
    EXPECT_FALSE(store->persistent());
    // The error puts the path first, followed by SQLite's words, while the notice below puts its
    // own reason first and the path in brackets at the end.
    EXPECT_EQ(store->open_error(), p.string() + ": unable to open database file");
    EXPECT_EQ(newest_notice(), "Progress could not be saved: the file could not be opened (" + p.string() + ")");
}

}  // namespace

namespace {

// A folder the game cannot write in, that the player then fixes: the store reads what the
// file holds, plays on in memory, and the first save after the fix writes all of it.
TEST_F(StoreTrouble, AReadOnlyFolderIsReadPlayedInMemoryAndTheSaveLandsOnceItCanBeWritten) {
    const fs::path folder = fs::path(dir_.path) / "data";
    const fs::path file = folder / "prefs.sqlite3";
    fs::create_directories(folder);
    {
        SqlitePrefStore s(file.string());
        s.set_int("level", 4);
        s.flush();
        ASSERT_TRUE(s.set_best(2, {80.0, 5}));
    }
    // The child as nobody owns the folder, so it can let itself write again.
    if (geteuid() == 0) {
        // Only root needs this. A normal user's child runs as the same user, who already owns
        // both.
        ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
        ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
    }
    fs::permissions(dir_.path, fs::perms::all);
    // Files can be listed and opened but none created, so SQLite cannot put its own files beside
    // the database.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);

    const std::optional<std::string> got = as_unprivileged([&](int fd) {
        engine::debug_log().set_capture(true);
        engine::notices().clear();
        std::string report;
        {
            std::string error;
            auto s = SqlitePrefStore::open(file.string(), &error);
            if (!s) _exit(5);
            report += s->persistent() ? "writable\n" : "in memory\n";
            // An absent best would show as a default BestTime, not throw. to_string prints six
            // decimals, so 80.0 becomes "80.000000".
            report += "level " + std::to_string(s->get_int("level", 1)) + ", best " +
                      std::to_string(s->best(2).value_or(BestTime{}).seconds) + "\n";
            s->set_int("level", 5);
            s->set_best(3, {61.0, 2});
            s->flush();
            report += (s->save_pending() ? "pending: " : "landed: ") + newest_notice() + "\n";
            fs::permissions(folder, fs::perms::owner_all);
            // The same store object, opened in memory, must now reach the file; it is not opened
            // again by the test.
            s->flush();
            report += (s->save_pending() ? "pending: " : "landed: ") + newest_notice() + "\n";
        }
        // Opened after the first store is closed, so its answers come from the file. Two bests are
        // expected: level 2 from before and level 3 from the time in memory.
        SqlitePrefStore again(file.string());
        report += "on disk: level " + std::to_string(again.get_int("level", 1)) + ", bests " +
                  std::to_string(again.bests().size()) + ", level 3 " +
                  std::to_string(again.best(3).value_or(BestTime{}).seconds) + "\n";
        if (write(fd, report.data(), report.size()) < 0) _exit(3);
    });
    // Given back before the skip below, so that the folder can be cleared away whichever way the
    // test ends.
    fs::permissions(folder, fs::perms::owner_all);
    if (!got) GTEST_SKIP() << "could not drop to an unprivileged user here";
    EXPECT_EQ(*got, "in memory\nlevel 4, best 80.000000\n"
                    "pending: Progress could not be saved: the file is read-only (" + file.string() + ")\n"
                    "landed: Progress saved (" + file.string() + ")\n"
                    "on disk: level 5, bests 2, level 3 61.000000\n");
}

}  // namespace
