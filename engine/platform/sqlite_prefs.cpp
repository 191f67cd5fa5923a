#include <sqlite3.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/platform/prefs.h"

namespace engine {

struct SqlitePrefStore::Failure {
    int code = SQLITE_OK;
    std::string message;
    // The file is there but is not a usable store of ours; it may be moved aside.
    bool damaged = false;
};

namespace {

constexpr int kDefaultBusyMs = 2000;

bool path_exists(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

bool is_regular_file(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Renames without ever replacing an existing file: a second damaged file must not bury
// the first one.
int rename_no_replace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // Filesystems without RENAME_NOREPLACE: the caller has already checked the name is free.
    if (path_exists(to)) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// A non-empty file without the SQLite header is damaged, and is judged so before SQLite
// opens it: opening can rewrite or delete companion files, which may hold the last saves.
bool lacks_sqlite_header(const std::string& path) {
    if (!is_regular_file(path)) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char head[16] = {};
    const size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    return got != 0 && (got < sizeof head || std::memcmp(head, "SQLite format 3", 16) != 0);
}

std::string column_string(sqlite3_stmt* st, int col) {
    const unsigned char* text = sqlite3_column_text(st, col);
    return text ? reinterpret_cast<const char*>(text) : "";
}

const char* const kCompanions[] = {"-wal", "-journal", "-shm"};

// Moves `path` and its journal companions to <path>.corrupt-<n>, first free n. Companions
// keep their suffix so the moved copy can still be opened with everything it had.
bool move_aside(const std::string& path, std::string* target, std::string* why) {
    for (int n = 1; n < 10000; ++n) {
        std::string t = path + ".corrupt-" + std::to_string(n);
        bool taken = path_exists(t);
        for (const char* c : kCompanions) taken = taken || path_exists(t + c);
        if (taken) continue;
        int err = rename_no_replace(path, t);
        if (err == EEXIST) continue;
        if (err != 0) {
            *why = std::string("rename to ") + t + " failed: " + std::strerror(err);
            return false;
        }
        *target = t;
        for (const char* c : kCompanions) {
            if (!path_exists(path + c)) continue;
            err = rename_no_replace(path + c, t + c);
            if (err != 0) {
                *why = std::string("moved it to ") + t + " but not its " + c + " file: " + std::strerror(err);
                return false;
            }
        }
        return true;
    }
    *why = "no free name " + path + ".corrupt-<n>";
    return false;
}

}  // namespace

SqlitePrefStore::SqlitePrefStore(std::string path) : path_(std::move(path)) {
    const bool existed = path_exists(path_);
    Failure f;
    if (connect(&f)) {
        if (!existed) log("platform: no prefs file at " + path_ + "; starting with an empty store");
        return;
    }
    if (f.damaged && is_regular_file(path_)) {
        std::string target, why;
        if (!move_aside(path_, &target, &why)) {
            moved_aside_to_ = target;
            open_error_ = "damaged (" + f.message + ") and could not be moved aside: " + why;
            log_error("platform: prefs file " + path_ + " is " + open_error_ +
                      "; left it in place, progress will not be saved this run");
            return;
        }
        moved_aside_to_ = target;
        log_error("platform: prefs file " + path_ + " is damaged (" + f.message + "); kept it as " + target +
                  " and started with an empty store");
        f = Failure{};
        if (connect(&f)) return;
    }
    open_error_ = f.message;
    log_error("platform: cannot open prefs file " + path_ + ": " + f.message +
              "; left it untouched, progress will not be saved this run");
}

SqlitePrefStore::~SqlitePrefStore() { disconnect(); }

std::unique_ptr<SqlitePrefStore> SqlitePrefStore::open(const std::string& path, std::string* error) {
    auto store = std::make_unique<SqlitePrefStore>(path);
    if (!store->persistent()) {
        if (error) *error = store->open_error();
        return nullptr;
    }
    if (error) error->clear();
    return store;
}

bool SqlitePrefStore::connect(Failure* f) {
    values_.clear();
    if (lacks_sqlite_header(path_)) {
        f->code = SQLITE_NOTADB;
        f->message = "not an SQLite database";
        f->damaged = true;
        return false;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        f->code = rc;
        f->message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        return false;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kDefaultBusyMs);
    // Until the file has passed its checks, closing must not fold the log into it or
    // delete the log: a damaged file is moved aside exactly as it was found.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    auto fail = [&](int code, bool checking_table) {
        f->code = code;
        f->message = sqlite3_errmsg(db);
        const int primary = code & 0xff;
        f->damaged = primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ||
                     (checking_table && primary == SQLITE_ERROR);
        sqlite3_close_v2(db);
        return false;
    };
    auto fail_damaged = [&](std::string message) {
        f->code = SQLITE_CORRUPT;
        f->message = std::move(message);
        f->damaged = true;
        sqlite3_close_v2(db);
        return false;
    };

    // Checks first, reading only.
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
    if (rc != SQLITE_OK) return fail(rc, false);
    rc = sqlite3_step(st);
    const std::string check = rc == SQLITE_ROW ? column_string(st, 0) : "";
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW) return fail(rc, false);
    if (check != "ok") return fail_damaged("integrity check: " + check);

    rc = sqlite3_prepare_v2(db, "SELECT type FROM sqlite_schema WHERE name = 'prefs'", -1, &st, nullptr);
    if (rc != SQLITE_OK) return fail(rc, true);
    rc = sqlite3_step(st);
    const bool has_table = rc == SQLITE_ROW;
    const std::string type = has_table ? column_string(st, 0) : "";
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return fail(rc, true);
    if (has_table && type != "table") return fail_damaged("'prefs' is a " + type + ", not our table");
    if (has_table) {
        rc = sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &st, nullptr);
        sqlite3_finalize(st);
        if (rc != SQLITE_OK) return fail(rc, true);
    }

    // WAL with synchronous=FULL syncs the log at every commit: a flush that returned
    // survives a crash or power loss.
    rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &st, nullptr);
    if (rc != SQLITE_OK) return fail(rc, false);
    rc = sqlite3_step(st);
    const std::string mode = rc == SQLITE_ROW ? column_string(st, 0) : "";
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW) return fail(rc, false);
    if (mode != "wal") log("platform: prefs file " + path_ + " keeps journal mode " + mode);

    rc = sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, false);
    rc = sqlite3_exec(db,
                      "CREATE TABLE IF NOT EXISTS prefs("
                      "key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID",
                      nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, false);

    rc = sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &st, nullptr);
    if (rc != SQLITE_OK) return fail(rc, true);
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (sqlite3_column_type(st, 0) == SQLITE_NULL) continue;
        values_[column_string(st, 0)] = sqlite3_column_int(st, 1);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        values_.clear();
        return fail(rc, true);
    }

    // Ours and sound: a clean close may fold the log back into the file again.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    db_ = db;
    open_bests();
    return true;
}

namespace {

// What a column holds, for a log line about a value we could not use.
std::string column_shown(sqlite3_stmt* st, int col) {
    switch (sqlite3_column_type(st, col)) {
        case SQLITE_NULL: return "nothing";
        case SQLITE_INTEGER: return std::to_string(sqlite3_column_int64(st, col));
        case SQLITE_FLOAT: return std::to_string(sqlite3_column_double(st, col));
        case SQLITE_TEXT: return "text '" + column_string(st, col).substr(0, 40) + "'";
        default: return "a blob";
    }
}

}  // namespace

void SqlitePrefStore::open_bests() {
    bests_.clear();
    bests_on_disk_ = false;
    auto unusable = [&](const std::string& why) {
        log_error("platform: best times in " + path_ + " cannot be used (" + why +
                  "); they are kept in memory only this run, saved progress is not affected");
    };

    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT type FROM sqlite_schema WHERE name = 'bests'", -1, &st, nullptr) !=
        SQLITE_OK)
        return unusable(sqlite3_errmsg(db_));
    int rc = sqlite3_step(st);
    const bool has_table = rc == SQLITE_ROW;
    const std::string type = has_table ? column_string(st, 0) : "";
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return unusable(sqlite3_errmsg(db_));
    if (has_table && type != "table") return unusable("'bests' is a " + type + ", not our table");
    if (!has_table &&
        sqlite3_exec(db_,
                     "CREATE TABLE bests(level INTEGER PRIMARY KEY NOT NULL, seconds REAL NOT NULL, "
                     "points INTEGER NOT NULL)",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
        return unusable(sqlite3_errmsg(db_));
    if (sqlite3_prepare_v2(db_, "SELECT level, seconds, points FROM bests", -1, &st, nullptr) != SQLITE_OK)
        return unusable(std::string("not our table: ") + sqlite3_errmsg(db_));
    bests_on_disk_ = true;

    // A row we cannot believe is no best for its level; it stays in the file as it is
    // until a new best of that level replaces it.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const bool level_ok = sqlite3_column_type(st, 0) == SQLITE_INTEGER &&
                              sqlite3_column_int64(st, 0) >= 1 && sqlite3_column_int64(st, 0) <= kMaxBestLevel;
        if (!level_ok) {
            log_error("platform: a best time in " + path_ + " is for no level (" + column_shown(st, 0) +
                      "); skipped");
            continue;
        }
        const int level = sqlite3_column_int(st, 0);
        const int seconds_type = sqlite3_column_type(st, 1);
        const double seconds = sqlite3_column_double(st, 1);
        const sqlite3_int64 points = sqlite3_column_int64(st, 2);
        std::string why;
        if (seconds_type != SQLITE_FLOAT && seconds_type != SQLITE_INTEGER)
            why = "time is " + column_shown(st, 1);
        else if (!std::isfinite(seconds) || seconds < 0 || seconds > kMaxBestSeconds)
            why = "time is " + column_shown(st, 1);
        else if (sqlite3_column_type(st, 2) != SQLITE_INTEGER || points < INT_MIN || points > INT_MAX)
            why = "points are " + column_shown(st, 2);
        if (!why.empty()) {
            log_error("platform: best time of level " + std::to_string(level) + " in " + path_ +
                      " is unreadable (" + why + "); taken as no best");
            continue;
        }
        bests_[level] = BestTime{seconds, static_cast<int>(points)};
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        bests_.clear();
        bests_on_disk_ = false;
        unusable(sqlite3_errmsg(db_));
    }
}

bool SqlitePrefStore::set_best(int level, BestTime best) {
    if (!PrefStore::set_best(level, best)) return false;
    return write_bests("best time of level " + std::to_string(level), level, &best);
}

bool SqlitePrefStore::delete_bests() {
    PrefStore::delete_bests();
    return write_bests("clearing of the best times", 0, nullptr);
}

bool SqlitePrefStore::write_bests(const std::string& what, int level, const BestTime* best) {
    if (!db_) {
        log_error("platform: " + what + " not saved: " + path_ + " could not be opened (" + open_error_ +
                  "); kept for this run only");
        return false;
    }
    if (!bests_on_disk_) {
        log_error("platform: " + what + " not saved: the best times of " + path_ +
                  " cannot be used; kept for this run only");
        return false;
    }
    auto fail = [&](const char* stage) {
        std::string msg = sqlite3_errmsg(db_);
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        log_error("platform: " + what + " not saved to " + path_ + ": failed at " + stage + " (" + msg +
                  "); kept for this run only");
        return false;
    };

    // One transaction, as a flush is: a crash leaves the old row or the new one.
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return fail("begin");
    if (!best) {
        if (sqlite3_exec(db_, "DELETE FROM bests", nullptr, nullptr, nullptr) != SQLITE_OK) return fail("delete");
    } else {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO bests(level, seconds, points) VALUES(?1, ?2, ?3)", -1,
                               &st, nullptr) != SQLITE_OK)
            return fail("insert");
        sqlite3_bind_int(st, 1, level);
        sqlite3_bind_double(st, 2, best->seconds);
        sqlite3_bind_int(st, 3, best->points);
        const int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) return fail("insert");
    }
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return fail("commit");
    return true;
}

void SqlitePrefStore::disconnect() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

void SqlitePrefStore::set_busy_timeout_ms(int ms) {
    if (db_) sqlite3_busy_timeout(db_, ms);
}

bool SqlitePrefStore::has_key(const std::string& key) const { return values_.count(key) != 0; }

int SqlitePrefStore::get_int(const std::string& key, int fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

void SqlitePrefStore::set_int(const std::string& key, int value) { values_[key] = value; }
void SqlitePrefStore::delete_all() { values_.clear(); }

void SqlitePrefStore::flush() {
    count_flush();
    if (!db_) {
        log_error("platform: prefs not saved: " + path_ + " could not be opened (" + open_error_ + ")");
        return;
    }
    auto fail = [&](const char* stage) {
        std::string msg = sqlite3_errmsg(db_);
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        log_error("platform: prefs flush to " + path_ + " failed at " + stage + " (" + msg +
                  "); the values stay in memory and go with the next flush");
    };

    // One transaction replacing every row: readers and a crash see the old set or the new.
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return fail("begin");
    if (sqlite3_exec(db_, "DELETE FROM prefs", nullptr, nullptr, nullptr) != SQLITE_OK) return fail("delete");
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "INSERT INTO prefs(key, value) VALUES(?1, ?2)", -1, &st, nullptr) != SQLITE_OK)
        return fail("insert");
    for (const auto& [key, value] : values_) {
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(st, 2, value);
        if (sqlite3_step(st) != SQLITE_DONE) {
            sqlite3_finalize(st);
            return fail("insert");
        }
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return fail("commit");
}

}  // namespace engine
