// The device preference store: integer entries by key, kept in memory and written to
// storage only by flush.
//
//   prefs()                       the current store (a MemoryPrefStore until set)
//   set_prefs(s)                  install another one (the app installs a SqlitePrefStore)
//   MemoryPrefStore               tests: nothing leaves memory; flushed() shows the last flush
//   SqlitePrefStore               one SQLite file, WAL journal, synchronous=FULL
//   default_data_dir()            $XDG_DATA_HOME/skyrun or ~/.local/share/skyrun (created)
//   default_prefs_path(dir)       dir + "/prefs.sqlite3"
//   store.best(level)             the best time kept for a level, if any
//   store.set_best(level, b)      keeps it, on storage at once (its own table, its own write)
//   store.hold_bests(true)        new bests wait in memory for commit_held_bests() (the game
//                                 keeps a best's run first, so the two agree after a kill)
//
// No call reports an error to its caller: trouble with the file is written to the log,
// the player gets a notice on screen (notices.h), and the values stay in memory for the
// rest of the run. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct sqlite3;

namespace engine {

// A level's best play: the game seconds it took and the points it earned.
struct BestTime {
    double seconds = 0;
    int points = 0;
    bool operator==(const BestTime&) const = default;
};

// The bounds a kept best must lie in to be believed when read back.
inline constexpr int kMaxBestLevel = 10000;
inline constexpr double kMaxBestSeconds = 1e7;  // about four months of play

class PrefStore {
public:
    virtual ~PrefStore();

    virtual bool has_key(const std::string& key) const = 0;
    // The entry, or `fallback` when the key is absent.
    virtual int get_int(const std::string& key, int fallback = 0) const = 0;
    virtual void set_int(const std::string& key, int value) = 0;  // in memory until flush
    virtual void delete_all() = 0;                                // in memory until flush
    // Writes exactly the entries now held in memory to storage, as one transaction.
    virtual void flush() = 0;
    // Every entry held in memory (the headless report prints these).
    virtual std::map<std::string, int> all() const = 0;

    // How many flushes so far, failed ones included (tests).
    int flush_count() const { return flush_count_; }

    // Best times, one per level, kept apart from the integer entries: delete_all and flush
    // leave them alone. Unlike the entries they need no flush.
    std::optional<BestTime> best(int level) const;
    const std::map<int, BestTime>& bests() const { return bests_; }
    // Keeps `best` for `level` (replacing any): in memory for the run, and on storage at
    // once where the store has one. False, with a log line, when storage did not take it.
    // A level outside 1..kMaxBestLevel or a time that is not a finite number in
    // 0..kMaxBestSeconds is refused (logged, false, nothing kept).
    virtual bool set_best(int level, BestTime best);
    // Forgets every best time; false, with a log line, when storage did not take it.
    virtual bool delete_bests();

    // While held, set_best keeps new bests in memory only, until commit_held_bests writes
    // them (the run that set one is kept first). Stores without storage ignore this.
    virtual void hold_bests(bool on) { (void)on; }
    // Writes the held bests; false when storage did not take one (logged, a notice).
    virtual bool commit_held_bests() { return true; }
    // True when bests() is what storage holds (a file read, or none there); false when the
    // file's best times could not be read.
    virtual bool bests_from_storage() const { return true; }
    // Reads the best times again from storage (another copy of the game may have set one
    // since this store opened); only while none of this store's own is waiting to be written.
    virtual void reload_bests() {}

    // Whether a best read back or offered is one the game could have made.
    static bool plausible_best(int level, const BestTime& best);

protected:
    void count_flush() { ++flush_count_; }
    std::map<int, BestTime> bests_;

private:
    int flush_count_ = 0;
};

class MemoryPrefStore : public PrefStore {
public:
    bool has_key(const std::string& key) const override;
    int get_int(const std::string& key, int fallback = 0) const override;
    void set_int(const std::string& key, int value) override;
    void delete_all() override;
    void flush() override;
    std::map<std::string, int> all() const override { return values_; }

    // What the last flush took to "storage" (empty before the first).
    const std::map<std::string, int>& flushed() const { return flushed_; }

private:
    std::map<std::string, int> values_;
    std::map<std::string, int> flushed_;
};

// Table prefs(key TEXT PRIMARY KEY, value INTEGER) in one SQLite file. Opening reads every
// entry into memory; flush writes them in one transaction, so a crash at any moment leaves
// either the previous flush or this one on disk.
//
// A stored value that is no 32-bit whole number (text, a real with a fraction, a blob,
// NULL, an integer outside 32 bits) is held back: the key reads as absent (get_int gives the
// caller's fallback, logged once with the key and the path), and its row stays on disk as it
// is until the game writes that key. Writing back the very fallback it read is no write: a
// record that saves all its fields does not wipe the odd row unasked. delete_all does clear
// them. Rows without a text key, or keyed by bytes that are not UTF-8 (no key of the game's),
// are left alone except by delete_all; the latter are logged once at open.
//
// Saves never hold the main thread: a flush waits at most kSaveBusyMs for another program's
// lock. A flush that fails (locked, read-only, disk full, ...) logs why, posts a notice
// "Progress could not be saved: <reason> (<path>)", and leaves the save pending: the next
// flush writes everything again, and the store's close tries once more (waiting a little
// longer). A flush that lands after a failed one posts "Progress saved (<path>)".
//
// Best times live in table bests(level INTEGER PRIMARY KEY, seconds REAL, points INTEGER)
// of the same file, written by set_best in a transaction of their own with the same
// journal and sync settings: a crash leaves the old best or the new one. A row that does
// not hold a plausible best (text, a negative or huge time, NaN, a level out of range) is
// skipped at open with a log line and left as it is in the file. A bests table that is not
// ours, or a file that cannot be opened, keeps the bests in memory only (logged); the
// integer entries are never touched by any of this. A best the file refused (locked, ...)
// is pending like a flush: written with the next flush, best or close.
//
// Opening never loses what the file holds:
//   - no file: a log line, an empty store, the file is created;
//   - a damaged file (not a database, fails its integrity check, not our table): it is
//     renamed, with its -wal/-shm/-journal companions, to <path>.corrupt-<n> (the first
//     free n), an error line names both paths, a notice tells the player, and the store
//     starts empty on a new file;
//   - a file that cannot be written (a full disk, a read-only folder or file system, no
//     such directory yet): what it holds is read (read-only, or as it stands where SQLite
//     cannot even keep its lock index), an error line and a notice say so, the store plays
//     on in memory (readable(), not persistent()) and every save, best or flush, tries the
//     file again and writes everything once it can;
//   - a file that cannot even be read (a directory, locked past the wait, I/O error) or a
//     damaged one that cannot be moved: the file is left untouched, an error line and a
//     notice say so, open() gives null, and a store made anyway keeps its values in memory
//     only; every flush logs that nothing was saved.
//
// The tables are made in one transaction under the write lock, with the opening's wait: two
// copies of the game starting on one new file both find them made.
class SqlitePrefStore : public PrefStore {
public:
    // How long a save waits for another program's lock: well inside one frame.
    static constexpr int kSaveBusyMs = 5;
    // Opening happens once, before play: it may wait longer rather than show level 1.
    static constexpr int kOpenBusyMs = 2000;
    // The last try at close, for a save still pending.
    static constexpr int kCloseBusyMs = 250;

    explicit SqlitePrefStore(std::string path);
    ~SqlitePrefStore() override;
    SqlitePrefStore(const SqlitePrefStore&) = delete;
    SqlitePrefStore& operator=(const SqlitePrefStore&) = delete;

    // The store, or null with *error set (naming the path) when the file could not even be
    // read (it is then left as it was). A damaged file moved aside still gives a store, and
    // so does a file that can be read but not written (see above).
    static std::unique_ptr<SqlitePrefStore> open(const std::string& path, std::string* error);

    bool has_key(const std::string& key) const override;
    int get_int(const std::string& key, int fallback = 0) const override;
    void set_int(const std::string& key, int value) override;
    void delete_all() override;
    void flush() override;
    std::map<std::string, int> all() const override { return values_; }
    bool set_best(int level, BestTime best) override;
    bool delete_bests() override;
    void hold_bests(bool on) override;
    bool commit_held_bests() override;
    void reload_bests() override;
    bool bests_from_storage() const override { return db_ ? bests_on_disk_ : in_memory_ && bests_read_; }

    const std::string& path() const { return path_; }
    // True when flushes reach the file.
    bool persistent() const { return db_ != nullptr; }
    // True when the file's progress was read, even if saves do not reach it (yet); false
    // only for a file that could not even be read.
    bool readable() const { return db_ != nullptr || in_memory_; }
    // Why the file could not be used, with its path (empty when persistent).
    const std::string& open_error() const { return open_error_; }
    // Where a damaged file was moved at open (empty when none was).
    const std::string& moved_aside_to() const { return moved_aside_to_; }
    // True while something the game saved is in memory only: the last flush, or a best
    // time (or the clearing of them), did not reach the file.
    bool save_pending() const {
        return pending_ || bests_clear_pending_ || !bests_pending_.empty() || !bests_held_.empty();
    }
    // Keys whose stored value is held back (see above), with what the file holds.
    std::map<std::string, std::string> held_back() const;

    // How long a save waits for another program's lock before failing (kSaveBusyMs).
    void set_busy_timeout_ms(int ms);

private:
    struct Failure;
    struct Held {
        std::string shown;  // what the row holds, for the log: "'abc'", "7.9", "a blob"
        std::string why;    // "not a whole number", ...
        mutable std::optional<int> handed_out;  // the fallback the game was given
    };
    bool connect(Failure* failure, bool read_values);
    bool connect_waiting(Failure* failure, bool read_values);  // waits out a busy lock
    bool read_only_copy(std::string* why);  // the file's values, read without writing
    bool reconnect(std::string* reason);    // a store in memory tries the file again
    int read_prefs(sqlite3* db);
    void read_bests(sqlite3* db, bool quiet = false);
    std::string make_bests_table(sqlite3* db);
    bool store_best(int level);
    void disconnect();
    bool write_prefs(std::string* reason);
    bool sync_bests(const std::string& what);
    void save_landed();

    std::string path_;
    sqlite3* db_ = nullptr;
    std::map<std::string, int> values_;
    std::map<std::string, Held> held_;
    std::vector<std::string> unreadable_keys_;  // rows keyed by bytes that are not UTF-8
    bool cleared_ = false;  // delete_all since the last flush that landed: every row goes
    std::string open_error_;
    std::string open_reason_;  // for the player: "the file could not be opened"
    std::string moved_aside_to_;
    bool bests_on_disk_ = false;  // the bests table is ours and readable
    bool bests_read_ = false;     // bests_ is what the file holds
    bool in_memory_ = false;      // read, but the file takes no saves (yet)
    bool holding_bests_ = false;
    std::set<int> bests_held_;    // new bests waiting for their run to be kept
    bool pending_ = false;        // the last flush did not land
    bool told_failure_ = false;   // a failure notice is up since the last save that landed
    std::set<int> bests_pending_;  // levels whose best is in memory only
    bool bests_clear_pending_ = false;
    int busy_ms_ = kSaveBusyMs;
};

// The current store; a MemoryPrefStore until set_prefs is called.
PrefStore& prefs();
// Replaces the current store; null puts a fresh MemoryPrefStore back.
void set_prefs(std::unique_ptr<PrefStore> store);

// $XDG_DATA_HOME/skyrun when XDG_DATA_HOME is an absolute path, else
// $HOME/.local/share/skyrun; created (mode 0700) if missing. A failure to create it is
// logged; the path is returned anyway so the store can say what it could not open.
std::string default_data_dir();
std::string default_prefs_path(const std::string& data_dir);  // data_dir + "/prefs.sqlite3"

}  // namespace engine
