/*
 * Checks that saved settings stay in memory until a flush writes them, and that a locked, damaged
 * or unopenable file does not stop the run. The usual path is to fill a store, close it, and judge
 * the file through a new store or a separate SQLite connection, because the first store's memory
 * would hide a missing write. The debug log and the notice queue are shared by the whole process,
 * so the fixture clears both before a test. Suites with parameters prepare a bad file or an
 * environment first and then run the code on it.
 */
#include <sqlite3.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/platform/notices.h"
#include "engine/platform/prefs.h"
#include "support/process.h"
#include "support/sql.h"

namespace {

namespace fs = std::filesystem;
using engine::MemoryPrefStore;
using engine::SqlitePrefStore;
using Entries = std::map<std::string, int>;

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_file(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// What another process reading the file would see right now: a second connection.
Entries read_with_second_connection(const fs::path& p) {
    sqlite3* db = nullptr;
    Entries out;
    EXPECT_EQ(sqlite3_open_v2(p.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &st, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    // The text pointer is good only until the next step, so it is copied into the map's string key
    // at once. An error ends the loop just as the last row does, and would show up as missing
    // entries.
    while (sqlite3_step(st) == SQLITE_ROW)
        out[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] = sqlite3_column_int(st, 1);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}


class TempDirTest : public testing::Test {
protected:
    void SetUp() override {
        engine::debug_log().clear();
        engine::notices().clear();
    }
    void TearDown() override { engine::notices().clear(); }

    // Members are built in the order they are declared: temp_ must come before dir_, and dir_
    // before path_, since each is made from the one above.
    skyrun_test::TempDir temp_{"prefs"};
    fs::path dir_ = temp_.path;
    fs::path path_ = dir_ / "prefs.sqlite3";
};

// ---- the in-memory store ----

TEST(MemoryPrefStore, KeepsEntriesInMemoryAndSnapshotsThemAtFlush) {
    MemoryPrefStore s;
    EXPECT_FALSE(s.has_key("level"));
    EXPECT_EQ(s.get_int("level"), 0);
    EXPECT_EQ(s.get_int("level", 7), 7);

    s.set_int("level", 3);
    s.set_int("PolicyAgreed", 1);
    EXPECT_TRUE(s.has_key("level"));
    EXPECT_EQ(s.get_int("level", 7), 3);
    EXPECT_TRUE(s.flushed().empty());

    s.flush();
    EXPECT_EQ(s.flush_count(), 1);
    EXPECT_EQ(s.flushed(), (Entries{{"PolicyAgreed", 1}, {"level", 3}}));

    s.delete_all();
    EXPECT_TRUE(s.all().empty());
    EXPECT_EQ(s.flushed().size(), 2u);  // until the next flush
    s.flush();
    EXPECT_TRUE(s.flushed().empty());
    EXPECT_EQ(s.flush_count(), 2);
}

TEST(CurrentPrefs, IsAMemoryStoreUntilSetAndAfterReset) {
    engine::set_prefs(nullptr);
    EXPECT_NE(dynamic_cast<MemoryPrefStore*>(&engine::prefs()), nullptr);
    engine::prefs().set_int("a", 1);

    auto own = std::make_unique<MemoryPrefStore>();
    MemoryPrefStore* raw = own.get();
    engine::set_prefs(std::move(own));
    EXPECT_EQ(&engine::prefs(), raw);

    engine::set_prefs(nullptr);
    EXPECT_FALSE(engine::prefs().has_key("a"));  // a fresh store
}

// ---- the SQLite store ----

using SqlitePrefs = TempDirTest;

TEST_F(SqlitePrefs, MissingFileStartsEmptyAndSaysSo) {
    // Starts with text in it, to show that a successful open clears the caller's string.
    std::string error = "stale";
    auto s = SqlitePrefStore::open(path_.string(), &error);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(error.empty());
    EXPECT_TRUE(s->persistent());
    EXPECT_TRUE(s->all().empty());
    EXPECT_TRUE(engine::debug_log().contains("platform: no prefs file at " + path_.string()));
}

TEST_F(SqlitePrefs, FlushedEntriesComeBackInANewStore) {
    // The extremes of int and some awkward keys. The key with quotes and DROP TABLE would break
    // the statement or lose the table if keys were pasted into SQL, and the empty string must work
    // as a key too.
    const Entries written{{"level", 3}, {"min", INT_MIN}, {"max", INT_MAX}, {"neg", -42},
                          {"it's \"quoted\"; DROP TABLE prefs;--", 5}, {"clé", 9}, {"", 11}};
    {
        SqlitePrefStore s(path_.string());
        for (const auto& [k, v] : written) s.set_int(k, v);
        s.flush();
        EXPECT_EQ(s.flush_count(), 1);
    }
    SqlitePrefStore again(path_.string());
    EXPECT_TRUE(again.persistent());
    EXPECT_EQ(again.all(), written);
    EXPECT_EQ(again.get_int("level", 1), 3);
    EXPECT_EQ(again.get_int("absent", 1), 1);
    EXPECT_FALSE(engine::debug_log().contains("damaged"));
}

TEST_F(SqlitePrefs, OnlyFlushReachesTheFileAndItWritesExactlyWhatMemoryHolds) {
    {
        SqlitePrefStore s(path_.string());
        s.set_int("level", 2);
        s.set_int("PolicyAgreed", 1);
        s.flush();
        s.set_int("score", 5);  // never flushed
    }
    {
        SqlitePrefStore s(path_.string());
        EXPECT_EQ(s.all(), (Entries{{"PolicyAgreed", 1}, {"level", 2}}));
        s.delete_all();  // never flushed
    }
    {
        SqlitePrefStore s(path_.string());
        EXPECT_EQ(s.all().size(), 2u);
        // The file holds level 2 and PolicyAgreed here. After deleting and setting level to 4, the
        // flush must also remove the PolicyAgreed row; updating just the keys in memory would
        // leave it behind.
        s.delete_all();
        s.set_int("level", 4);
        s.flush();
    }
    EXPECT_EQ(read_with_second_connection(path_), (Entries{{"level", 4}}));
    {
        SqlitePrefStore s(path_.string());
        s.delete_all();
        s.flush();
    }
    EXPECT_TRUE(SqlitePrefStore(path_.string()).all().empty());
}

TEST_F(SqlitePrefs, ASecondConnectionSeesWritesOnlyAfterTheFlush) {
    SqlitePrefStore s(path_.string());
    s.set_int("old", 1);
    s.flush();

    for (int i = 0; i < 8; ++i) s.set_int("k" + std::to_string(i), i);
    // The k entries are set and deleted between two flushes, so they must not reach the file,
    // while old stays visible to the other connection until the second flush replaces it.
    s.delete_all();
    for (int i = 0; i < 8; ++i) s.set_int("n" + std::to_string(i), i);
    EXPECT_EQ(read_with_second_connection(path_), (Entries{{"old", 1}}));

    s.flush();
    Entries expected;
    for (int i = 0; i < 8; ++i) expected["n" + std::to_string(i)] = i;
    EXPECT_EQ(read_with_second_connection(path_), expected);
}

TEST_F(SqlitePrefs, AFlushThatCannotWriteIsLoggedAndKeepsTheValuesForTheNextOne) {
    SqlitePrefStore s(path_.string());
    s.set_busy_timeout_ms(0);
    s.set_int("level", 1);
    s.flush();

    // Another process holds the write lock.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    s.set_int("level", 6);
    engine::debug_log().clear();
    s.flush();
    auto entries = engine::debug_log().entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].error);
    EXPECT_NE(entries[0].text.find("platform: prefs flush to " + path_.string() + " failed"), std::string::npos);

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(read_with_second_connection(path_), (Entries{{"level", 1}}));

    // Nothing is set again before this flush: the failed one must have left level 6 waiting in
    // memory.
    s.flush();
    EXPECT_EQ(read_with_second_connection(path_), (Entries{{"level", 6}}));
    // Attempts are counted, not successes: the first flush, the one that met the lock and the
    // retry make 3.
    EXPECT_EQ(s.flush_count(), 3);
}

// ---- damaged files: moved aside, never lost ----

struct DamageCase {
    const char* name;
    void (*damage)(const fs::path& path);
    bool log_holds_commits = false;  // the -wal has commits the main file lacks
};

void not_a_database(const fs::path& p) { write_file(p, std::string("level=3\nthis is not a database\n") + std::string(5000, 'x')); }

// SQLite looks for its log and index under these names beside the database. They have to move with
// the damaged file, or they would lie next to the new one as if they were its own.
void not_a_database_with_journal_files(const fs::path& p) {
    not_a_database(p);
    write_file(p.string() + "-wal", "leftover log bytes");
    write_file(p.string() + "-shm", "leftover index bytes");
}

void broken_page(const fs::path& p) {
    {
        SqlitePrefStore s(p.string());
        for (int i = 0; i < 600; ++i) s.set_int("key-number-" + std::to_string(i), i);
        s.flush();
    }
    // Content in the log takes the place of the same pages in the main file, so a log left here
    // could hide the damage made below.
    ASSERT_FALSE(fs::exists(p.string() + "-wal"));  // checkpointed on close
    std::string bytes = read_file(p);
    ASSERT_GT(bytes.size(), 3 * 4096u);
    // Overwrites bytes 4096 to 8191, the second page when pages are 4096 bytes. The first page,
    // with the header and the schema, stays whole, so the file still looks like a database and the
    // damage shows only when the content is read.
    for (size_t i = 4096; i < 2 * 4096; ++i) bytes[i] = static_cast<char>(0xa5);
    write_file(p, bytes);
}

// The state a crash can leave: the last commits still in the -wal file, not yet folded in.
void broken_page_with_unfolded_log(const fs::path& p) {
    {
        SqlitePrefStore s(p.string());
        for (int i = 0; i < 600; ++i) s.set_int("key-number-" + std::to_string(i), i);
        s.flush();
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
    // Closing the last connection normally folds the log into the main file and deletes it.
    // Turning that off leaves the table named later and its row in the -wal file alone.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE later(x); INSERT INTO later VALUES(7);", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    ASSERT_GT(fs::file_size(p.string() + "-wal"), 0u);
    std::string bytes = read_file(p);
    for (size_t i = 4096; i < 2 * 4096; ++i) bytes[i] = static_cast<char>(0xa5);
    write_file(p, bytes);
}

// A healthy database whose prefs table has other columns. The store treats it like a damaged file
// and moves it aside, so the data in it is kept.
void someone_elses_table(const fs::path& p) {
    skyrun_test::ExecSql(p, "CREATE TABLE prefs(name TEXT, blob BLOB); INSERT INTO prefs VALUES('a', x'00ff');");
}

class DamagedPrefsFile : public TempDirTest, public testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedPrefsFile, IsMovedAsideWithItsCompanionsAndTheStoreStartsEmpty) {
    GetParam().damage(path_);
    if (HasFatalFailure()) return;
    // The -shm index is rebuilt by SQLite from the log; the file and its log are what count.
    std::map<std::string, std::string> originals;
    for (const char* suffix : {"", "-wal"})
        if (fs::exists(path_.string() + suffix)) originals[suffix] = read_file(path_.string() + suffix);
    engine::debug_log().clear();

    std::string error;
    auto s = SqlitePrefStore::open(path_.string(), &error);
    ASSERT_NE(s, nullptr) << error;
    const std::string aside = path_.string() + ".corrupt-1";
    EXPECT_EQ(s->moved_aside_to(), aside);
    EXPECT_TRUE(s->persistent());
    EXPECT_TRUE(s->all().empty());
    for (const auto& [suffix, bytes] : originals)
        EXPECT_TRUE(read_file(aside + suffix) == bytes) << "changed or missing: " << aside << suffix;
    if (GetParam().log_holds_commits) {
        // The moved copy still has its log: what was committed there can be recovered.
        sqlite3* db = nullptr;
        // The log was moved under the copy's new name, so SQLite finds it and applies it: the
        // later table exists nowhere else, and reading 7 proves that the log came along.
        ASSERT_EQ(sqlite3_open_v2(aside.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT x FROM later", -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(st, 0), 7);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    bool logged = false;
    for (const auto& e : engine::debug_log().entries())
        logged |= e.error && e.text.find("platform: prefs file " + path_.string() + " is damaged") == 0 &&
                  e.text.find("kept it as " + aside) != std::string::npos;
    EXPECT_TRUE(logged);
    EXPECT_EQ(engine::notices().texts(),
              std::vector<std::string>{"Saved progress was damaged and has been set aside: " + aside +
                                       "; starting again from level 1"});

    // The new file works, and a second damaged one does not bury the first.
    s->set_int("level", 2);
    s->flush();
    // Closes the store before the file is read by a new one and then overwritten; an open
    // connection would still be using the path.
    s.reset();
    EXPECT_EQ(SqlitePrefStore(path_.string()).all(), (Entries{{"level", 2}}));

    not_a_database(path_);
    SqlitePrefStore second(path_.string());
    // The name ending in 1 is taken, so the second damaged file gets 2, and the first copy must
    // still have its original bytes.
    EXPECT_EQ(second.moved_aside_to(), path_.string() + ".corrupt-2");
    EXPECT_TRUE(read_file(aside) == originals[""]);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedPrefsFile,
                         testing::Values(DamageCase{"NotADatabase", not_a_database},
                                         DamageCase{"NotADatabaseWithJournalFiles", not_a_database_with_journal_files},
                                         DamageCase{"BrokenPage", broken_page},
                                         DamageCase{"BrokenPageWithUnfoldedLog", broken_page_with_unfolded_log, true},
                                         DamageCase{"SomeoneElsesTable", someone_elses_table}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- files that cannot be opened: left alone, nothing claimed as saved ----

struct UnopenableCase {
    const char* name;
    fs::path (*make)(const fs::path& dir);
};

const UnopenableCase kUnopenable[] = {
    {"PathIsADirectory", [](const fs::path& dir) {
         // A directory in the file's place cannot be opened as a database, and the keep folder
         // inside makes it possible to see that nothing was cleared away to make room.
         fs::create_directories(dir / "prefs.sqlite3" / "keep");
         return dir / "prefs.sqlite3";
     }},
};

class UnopenablePrefsFile : public TempDirTest, public testing::WithParamInterface<UnopenableCase> {};

TEST_P(UnopenablePrefsFile, IsLeftUntouchedAndEveryFlushSaysNothingWasSaved) {
    const fs::path p = GetParam().make(dir_);
    // The count of entries would change if the store created a file or moved something aside.
    const auto before = std::distance(fs::directory_iterator(dir_), fs::directory_iterator());

    std::string error;
    EXPECT_EQ(SqlitePrefStore::open(p.string(), &error), nullptr);
    EXPECT_EQ(error.rfind(p.string() + ": ", 0), 0u) << "the error names the path: " << error;
    const std::string notice = "Progress could not be saved: the file could not be opened (" + p.string() + ")";
    EXPECT_EQ(engine::notices().texts(), std::vector<std::string>{notice});

    // open gives null on failure, but the constructor yields a store that works in memory and
    // reports that it is not persistent.
    SqlitePrefStore s(p.string());
    EXPECT_FALSE(s.persistent());
    EXPECT_TRUE(s.moved_aside_to().empty());
    EXPECT_TRUE(engine::debug_log().contains("platform: cannot open prefs file " + p.string()));
    s.set_int("level", 3);
    EXPECT_EQ(s.get_int("level"), 3);  // the run goes on with what it has
    engine::debug_log().clear();
    s.flush();
    EXPECT_TRUE(engine::debug_log().contains("platform: prefs not saved: " + p.string()));
    EXPECT_EQ(engine::notices().texts(), std::vector<std::string>{notice}) << "repeats fold into the one notice";

    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), before);
    if (GetParam().make == kUnopenable[0].make) {
        EXPECT_TRUE(fs::is_directory(p / "keep"));
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, UnopenablePrefsFile, testing::ValuesIn(kUnopenable),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- where the file lives ----

struct DataDirCase {
    const char* name;
    const char* xdg;   // null: unset
    const char* want;  // relative to the test's temp dir; "HOME" stands for the home used
};

// Environment variables belong to the whole process, so SetUp records what was there and TearDown
// restores it; otherwise later tests would run with this case's folders.
class DefaultDataDir : public TempDirTest, public testing::WithParamInterface<DataDirCase> {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        for (const char* name : {"HOME", "XDG_DATA_HOME"}) {
            const char* v = std::getenv(name);
            // nullopt stands for a variable that was not set, which differs from one set to an
            // empty string; TearDown unsets the first and restores the second.
            saved_[name] = v ? std::optional<std::string>(v) : std::nullopt;
        }
    }
    void TearDown() override {
        for (const auto& [name, v] : saved_) {
            if (v)
                setenv(name.c_str(), v->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        TempDirTest::TearDown();
    }
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST_P(DefaultDataDir, FollowsTheXdgRulesAndCreatesTheDirectory) {
    const DataDirCase& c = GetParam();
    setenv("HOME", (dir_ / "home").c_str(), 1);
    // Null leaves the variable unset. A value starting with '/' is put under the test's folder, so
    // "/xdg" becomes dir_/xdg. An empty or relative value is set as it stands; for the empty
    // string, the first character is the terminator, so it takes the last branch.
    if (!c.xdg)
        unsetenv("XDG_DATA_HOME");
    else if (c.xdg[0] == '/')
        setenv("XDG_DATA_HOME", (dir_.string() + c.xdg).c_str(), 1);
    else
        setenv("XDG_DATA_HOME", c.xdg, 1);

    const std::string got = engine::default_data_dir();
    // In these cases only the absolute value is followed: "/xdg" leads to xdg/skyrun, while unset,
    // empty and relative/dir fall back to home/.local/share/skyrun.
    EXPECT_EQ(got, (dir_ / c.want).string());
    // The test made neither this folder nor its parents below dir_, so default_data_dir must have
    // created the whole path.
    EXPECT_TRUE(fs::is_directory(got));
    EXPECT_EQ(engine::default_prefs_path(got), got + "/prefs.sqlite3");
}

INSTANTIATE_TEST_SUITE_P(Env, DefaultDataDir,
                         testing::Values(DataDirCase{"XdgSet", "/xdg", "xdg/skyrun"},
                                         DataDirCase{"XdgUnset", nullptr, "home/.local/share/skyrun"},
                                         DataDirCase{"XdgEmpty", "", "home/.local/share/skyrun"},
                                         DataDirCase{"XdgRelative", "relative/dir", "home/.local/share/skyrun"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
