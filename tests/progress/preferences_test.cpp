/*
 * Checks that progress is eight integers, read together into a record and written back together.
 * Most tests install an in-memory store that notes each write, then compare records, write order
 * and flushed content. The durability test has a child process save in a loop, kills it and
 * inspects the SQLite file it leaves. The last test plants a text value with plain SQL and follows
 * it through later saves. Preferences works on the one store set through engine::set_prefs, so a
 * store must be installed before a record is asked for and removed when the test ends.
 */
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/process.h"

#include "engine/core/log.h"
#include "engine/platform/prefs.h"
#include "progress/Preferences.h"

namespace {

using engine::MemoryPrefStore;
using Entries = std::map<std::string, int>;

// The order in which a save writes its entries. Tests compare it as a sequence, so reordering the
// writes in Save fails them even when the stored values are right.
const std::vector<std::string> kKeyOrder = {"level",   "levelUnlock",   "score",        "rateUs",
                                            "control", "swordSelected", "sword1Unlock", "sword2Unlock"};

// What a record holds when the store has no entry for a key. As a map it is sorted by key, so
// comparing with it checks values but not write order.
const Entries kDefaults = {{"level", 1},   {"levelUnlock", 1},   {"score", 0},        {"rateUs", 1},
                           {"control", 1}, {"swordSelected", 1}, {"sword1Unlock", 0}, {"sword2Unlock", 0}};

// Reads a record through its getters into a map, so one comparison covers all eight fields and a
// getter that returns the wrong field shows up under its key.
Entries fields_of(const Preferences& p) {
    return {{"level", p.Level()},
            {"levelUnlock", p.LevelUnlock()},
            {"score", p.Score()},
            {"rateUs", p.RateUs()},
            {"control", p.Control()},
            {"swordSelected", p.SwordSelected()},
            {"sword1Unlock", p.Sword1Unlock()},
            {"sword2Unlock", p.Sword2Unlock()}};
}

// Remembers the order of writes so a test can see that a save rewrites every entry.
class RecordingStore : public MemoryPrefStore {
public:
    // Notes the key first and then stores the value as usual, so the store still answers reads and
    // flushes like the plain one.
    void set_int(const std::string& key, int value) override {
        writes.push_back(key);
        MemoryPrefStore::set_int(key, value);
    }
    // Values that a test seeds with set_int land here too, so tests clear the list just before the
    // action they want to watch.
    std::vector<std::string> writes;
};

class PreferencesTest : public testing::Test {
protected:
    void SetUp() override {
        auto s = std::make_unique<RecordingStore>();
        // The plain pointer is taken before ownership moves to the engine. It may be used only
        // while this store stays installed, which is until TearDown.
        store_ = s.get();
        engine::set_prefs(std::move(s));
    }
    void TearDown() override { engine::set_prefs(nullptr); }
    RecordingStore* store_ = nullptr;
};

TEST_F(PreferencesTest, FirstRunGivesTheDefaultsAndWritesNothing) {
    auto p = Preferences::Instance();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(fields_of(*p), kDefaults);
    // Filling a record with defaults must leave the store as it was: no entry and no flush until
    // something is really saved.
    EXPECT_TRUE(store_->all().empty());
    EXPECT_EQ(store_->flush_count(), 0);
}

TEST_F(PreferencesTest, AbsentKeysTakeDefaultsAndASaveWritesAllEight) {
    store_->set_int("level", 4);
    // A negative number comes back as it was stored, with no limit applied. The 0 for rateUs,
    // whose default is 1, shows that a stored zero is not taken for a missing key.
    store_->set_int("sword2Unlock", -7);
    store_->set_int("rateUs", 0);

    auto p = Preferences::Instance();
    Entries want = kDefaults;
    want["level"] = 4;
    want["sword2Unlock"] = -7;
    want["rateUs"] = 0;
    EXPECT_EQ(fields_of(*p), want);

    store_->writes.clear();
    p->Save();
    EXPECT_EQ(store_->writes, kKeyOrder);
    // The five defaults that were never stored are now in the flushed data beside the three seeded
    // values.
    EXPECT_EQ(store_->flushed(), want);
}

// Pairs a key with the property that writes it. Each property name has a getter and a setter
// overload; the member pointer type, taking an int, selects the setter.
struct Setter {
    const char* key;
    void (Preferences::*set)(int);
};

class PropertyWrite : public PreferencesTest, public testing::WithParamInterface<Setter> {};

TEST_P(PropertyWrite, RewritesAllEightEntriesInOrderAndFlushesOnce) {
    // A key that is not part of the progress record, there to show that a property write leaves
    // other entries in the store alone.
    store_->set_int("PolicyAgreed", 1);
    store_->set_int("level", 3);
    auto p = Preferences::Instance();
    store_->writes.clear();

    (p.get()->*GetParam().set)(42);

    EXPECT_EQ(store_->writes, kKeyOrder);
    EXPECT_EQ(store_->flush_count(), 1);
    Entries want = kDefaults;
    want["level"] = 3;
    // Set after the line for level, so in the level case 42 replaces the 3, while in the other
    // cases the 3 read earlier is written back.
    want[GetParam().key] = 42;
    want["PolicyAgreed"] = 1;  // untouched, and flushed along with the progress
    EXPECT_EQ(store_->flushed(), want);
    // fields_of knows the eight progress keys only, so the extra entry has to go before the
    // comparison.
    want.erase("PolicyAgreed");
    EXPECT_EQ(fields_of(*Preferences::Instance()), want);
}

INSTANTIATE_TEST_SUITE_P(Properties, PropertyWrite,
                         testing::Values(Setter{"level", &Preferences::Level},
                                         Setter{"levelUnlock", &Preferences::LevelUnlock},
                                         Setter{"score", &Preferences::Score},
                                         Setter{"rateUs", &Preferences::RateUs},
                                         Setter{"control", &Preferences::Control},
                                         Setter{"swordSelected", &Preferences::SwordSelected},
                                         Setter{"sword1Unlock", &Preferences::Sword1Unlock},
                                         Setter{"sword2Unlock", &Preferences::Sword2Unlock}),
                         [](const auto& info) { return std::string(info.param.key); });

TEST_F(PreferencesTest, EveryAccessIsANewRecordThatSeesTheLastSave) {
    auto first = Preferences::Instance();
    // The property write saves at once, which is why a record made on the next line already reads
    // 5.
    first->Level(5);
    auto second = Preferences::Instance();
    EXPECT_NE(first, second);
    EXPECT_EQ(second->Level(), 5);

    // Read through one record, write through another: the count still goes up by one.
    auto reader = Preferences::Instance();
    Preferences::Instance()->LevelUnlock(reader->LevelUnlock() + 1);
    EXPECT_EQ(Preferences::Instance()->LevelUnlock(), 2);

    // A field written directly and then saved is the same as a property write.
    auto p = Preferences::Instance();
    // Assigning the field changes this record alone; the Save that follows is what brings the 2 to
    // the store.
    p->_rateUs = p->_rateUs + 1;
    p->Save();
    EXPECT_EQ(Preferences::Instance()->RateUs(), 2);
    EXPECT_EQ(store_->flushed().at("rateUs"), 2);

    // A record held from earlier keeps its own copy and does not see later saves.
    EXPECT_EQ(first->LevelUnlock(), 1);
}

TEST_F(PreferencesTest, ResetClearsTheWholeStoreConsentIncludedWithoutSaving) {
    store_->set_int("PolicyAgreed", 1);
    auto p = Preferences::Instance();
    p->Level(6);
    // Level(6) has already flushed, so Reset is measured from this count and must add exactly one.
    const int flushes = store_->flush_count();
    store_->writes.clear();

    p->Reset();

    // The record that was reset goes back to the defaults itself; there is no need to fetch a new
    // one.
    EXPECT_EQ(fields_of(*p), kDefaults);
    EXPECT_TRUE(store_->all().empty());
    EXPECT_TRUE(store_->flushed().empty());
    EXPECT_FALSE(store_->has_key("PolicyAgreed"));
    EXPECT_EQ(store_->flush_count(), flushes + 1);
    // Reset empties the store without writing the defaults into it, so the next read finds no
    // keys, as on a first run.
    EXPECT_TRUE(store_->writes.empty());
}

// ---- durability: a save is all eight entries or none, even when the game is killed ----

struct Snapshot {
    // What reopening the file found. It counts as cleanly opened only if both the store class and
    // SQLite's own check accept it.
    bool opened_cleanly = false;
    Entries entries;
};

// Opens the file twice: first through the store, as the game would, then read-only through SQLite
// for an integrity check. The inner block closes the store before the second connection is opened.
Snapshot reopen(const std::string& path) {
    Snapshot snap;
    // Emptied first so that a "damaged" line found below belongs to this opening and not to an
    // earlier round.
    engine::debug_log().clear();
    {
        engine::SqlitePrefStore s(path);
        // A store that fell back to memory, or moved a bad file aside and started afresh, could
        // look healthy while the progress was lost, so each of these counts as a failure.
        snap.opened_cleanly = s.persistent() && s.moved_aside_to().empty() && !engine::debug_log().contains("damaged");
        snap.entries = s.all();
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        std::string check;
        // The check answers with a single row "ok" for a sound file. If the statement cannot be
        // prepared or gives no row, the text stays empty and the snapshot is not clean.
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            check = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        snap.opened_cleanly = snap.opened_cleanly && check == "ok";
    } else {
        snap.opened_cleanly = false;
    }
    // Called after a failed open as well, since SQLite usually hands back a handle even then;
    // closing a null one does nothing.
    sqlite3_close(db);
    return snap;
}

// The child: save n, n+1, n+2 ... in all eight fields, reporting each save once Save returns.
[[noreturn]] void save_forever(const std::string& path, int report_fd) {
    engine::debug_log().set_capture(false);
    engine::set_prefs(std::make_unique<engine::SqlitePrefStore>(path));
    // Counting goes on from the value on disk, so numbers keep rising from one round to the next.
    // A new file gives 0 and the first save is 1.
    int n = engine::prefs().get_int("level", 0);
    for (;;) {
        ++n;
        auto p = Preferences::Instance();
        // All eight fields get the same number, so a file that mixes two saves shows up as entries
        // that differ.
        p->_level = p->_levelUnlock = p->_score = p->_rateUs = n;
        p->_SwordSelected = p->_Sword1Unlock = p->_Sword2Unlock = p->_control = n;
        p->Save();
        // Reported only after Save has returned, so each number the parent receives stands for a
        // finished save. If the report fails, the child leaves through _exit, which skips exit
        // handlers and static destructors.
        if (write(report_fd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) _exit(3);
    }
}

TEST(PreferencesDurability, AKilledGameLeavesOneWholeEarlierSaveOnDisk) {
    const skyrun_test::TempDir dir("durability");
    const std::string path = dir.path + "/prefs.sqlite3";

    constexpr int kRounds = 25;
    int on_disk = 0;  // the n found after the previous kill (0: nothing saved yet)
    int rounds_waited = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Runs the loop in a child and yields the last number it reported, with 0 standing for no
        // report; an empty result means the round itself failed.
        const std::optional<int> last =
            skyrun_test::kill_writer_mid_write(round, [&](int fd) { save_forever(path, fd); });
        ASSERT_TRUE(last.has_value());
        const int reported = *last;
        if (round % 2 == 1) ++rounds_waited;

        const Snapshot snap = reopen(path);
        ASSERT_TRUE(snap.opened_cleanly);
        // An empty file is acceptable only while no earlier round left a save and this one
        // reported none.
        if (snap.entries.empty()) {
            EXPECT_EQ(on_disk, 0) << "saved progress vanished";
            EXPECT_EQ(reported, 0) << "a save that returned is not on disk";
            continue;
        }
        ASSERT_EQ(snap.entries.size(), 8u);
        // Any entry can serve as the reference, because a whole save holds one number in all
        // eight.
        const int found = snap.entries.begin()->second;
        for (const auto& key : kKeyOrder) {
            ASSERT_TRUE(snap.entries.count(key)) << key;
            EXPECT_EQ(snap.entries.at(key), found) << key << ": a save was torn";
        }
        // Every save that returned is there; at most the one in flight got further.
        const int floor = std::max(on_disk, reported);
        EXPECT_GE(found, floor);
        EXPECT_LE(found, floor + 1);
        on_disk = found;
    }
    RecordProperty("saves_on_disk", on_disk);
    // Odd rounds are counted as having got at least one save through. Rounds 0 to 24 contain 12 of
    // them, so the final number must be 12 or more; otherwise the kills came too early to test
    // anything.
    EXPECT_GE(on_disk, rounds_waited);
}

// ---- a stored value the game could not have written ----

std::string raw_value(const std::string& path, const char* key) {
    // Reads a value straight from the table, past the store's own reading. quote() returns it as
    // an SQL literal, so text appears as 'abc' in quotes and a number as plain 40, which tells the
    // stored types apart.
    sqlite3* db = nullptr;
    std::string out = "(no row)";
    // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
    // function that returns a string.
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT quote(value) FROM prefs WHERE key = ?1", -1, &st, nullptr), SQLITE_OK);
    sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
    // The text belongs to the statement, so it is copied before sqlite3_finalize releases it.
    if (sqlite3_step(st) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// Every save writes all eight fields: the one holding the default it was given for an odd
// value must not wipe that value from the file; only a real write of that field does.
TEST(PreferencesStoredValues, AnOddValueReadsAsItsDefaultAndSurvivesSavesOfOtherFields) {
    const skyrun_test::TempDir dir("odd-value");
    const std::string path = dir.path + "/prefs.sqlite3";
    {
        engine::SqlitePrefStore s(path);
        // Opening the store and saving one key sets up the table, and leaves no row for level that
        // would clash with the insert below.
        s.set_int("levelUnlock", 4);
        s.flush();
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // The values are given by position, key and then value, so this line depends on the table
    // having just those two columns in that order.
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO prefs VALUES('level', 'abc')", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    engine::debug_log().clear();

    engine::set_prefs(std::make_unique<engine::SqlitePrefStore>(path));
    auto p = Preferences::Instance();
    EXPECT_EQ(p->Level(), 1);
    EXPECT_EQ(p->LevelUnlock(), 4);
    EXPECT_TRUE(engine::debug_log().contains("store " + path + ": \"level\" holds 'abc', not a whole number; "
                                             "the game uses 1 until it saves that key"));
    Preferences::Instance()->Score(30);
    // Saved twice, so the odd value has to survive repeated saves and not just the first. Each of
    // them also writes level as 1, the default the record holds.
    Preferences::Instance()->Score(40);
    EXPECT_EQ(raw_value(path, "level"), "'abc'");
    EXPECT_EQ(raw_value(path, "score"), "40");

    // 2 differs from the default of 1, so this is a real change of the field and replaces the text
    // in the file.
    Preferences::Instance()->Level(2);
    EXPECT_EQ(raw_value(path, "level"), "2");
    EXPECT_EQ(Preferences::Instance()->Level(), 2);
    // Removes the store while the temporary folder still exists; dir is cleaned up only when the
    // test returns.
    engine::set_prefs(nullptr);
}

}  // namespace
