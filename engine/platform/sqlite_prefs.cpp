#include <sqlite3.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/utf8.h"
#include "engine/platform/notices.h"
#include "engine/platform/platform.h"
#include "engine/platform/prefs.h"

namespace engine {

struct SqlitePrefStore::Failure {
    int code = SQLITE_OK;
    std::string message;
    std::string reason;  // for the player's notice
    // The file is there but is not a usable store of ours; it may be moved aside.
    bool damaged = false;
};

namespace {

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

// A stored entry the game can use: a whole number in 32 bits. Anything else says what it
// is in *shown and why it is no entry in *why.
std::optional<int> entry_value(sqlite3_stmt* st, int col, std::string* shown, std::string* why) {
    const char* not_whole = "not a whole number";
    const char* too_big = "outside the whole numbers the game keeps (32 bits)";
    switch (sqlite3_column_type(st, col)) {
        case SQLITE_INTEGER: {
            const sqlite3_int64 v = sqlite3_column_int64(st, col);
            if (v >= INT_MIN && v <= INT_MAX) return static_cast<int>(v);
            *shown = std::to_string(v);
            *why = too_big;
            return std::nullopt;
        }
        case SQLITE_FLOAT: {
            // A real only lands here from a table without INTEGER affinity; a whole one is
            // as good as the integer.
            const double v = sqlite3_column_double(st, col);
            // The shortest form that reads back as the same number.
            char buf[40];
            for (int digits = 15; digits <= 17; ++digits) {
                std::snprintf(buf, sizeof buf, "%.*g", digits, v);
                if (std::strtod(buf, nullptr) == v) break;
            }
            *shown = buf;
            if (!std::isfinite(v) || v != std::floor(v)) {
                *why = not_whole;
                return std::nullopt;
            }
            if (v < INT_MIN || v > INT_MAX) {
                *why = too_big;
                return std::nullopt;
            }
            return static_cast<int>(v);
        }
        case SQLITE_TEXT: {
            std::string text = column_string(st, col);
            const bool cut = text.size() > 40;
            *shown = "'" + escape_for_log(text.substr(0, 40)) + (cut ? "...'" : "'");
            *why = not_whole;
            return std::nullopt;
        }
        case SQLITE_BLOB:
            *shown = "a blob of " + std::to_string(sqlite3_column_bytes(st, col)) + " bytes";
            *why = not_whole;
            return std::nullopt;
        default:
            *shown = "nothing (NULL)";
            *why = not_whole;
            return std::nullopt;
    }
}

// What went wrong, in words for the player; the log keeps SQLite's own.
std::string plain_reason(sqlite3* db, int code) {
    const std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    // The OS error only counts for an I/O failure: it may be left over from an earlier one.
    const int err = db && (code & 0xff) == SQLITE_IOERR ? sqlite3_system_errno(db) : 0;
    if (err == ENOSPC || err == EDQUOT) return "the disk is full";
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return "the file is in use by another program";
        case SQLITE_READONLY: return "the file is read-only";
        case SQLITE_FULL: return "the disk is full";
        case SQLITE_PERM:
        case SQLITE_AUTH: return "no permission to write the file";
        case SQLITE_CANTOPEN: return "the file could not be opened";
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB: return "the file is damaged";
        case SQLITE_IOERR:
            return err ? std::string("the disk could not be written: ") + std::strerror(err)
                       : "the disk could not be written";
        default: return msg;
    }
}

}  // namespace

SqlitePrefStore::SqlitePrefStore(std::string path) : path_(std::move(path)) {
    const bool existed = path_exists(path_);
    Failure f;
    if (connect_waiting(&f, true)) {
        if (!existed) log("platform: no prefs file at " + path_ + "; starting with an empty store");
        return;
    }
    if (f.damaged && is_regular_file(path_)) {
        std::string target, why;
        if (!move_aside(path_, &target, &why)) {
            moved_aside_to_ = target;
            open_error_ = path_ + " is damaged (" + f.message + ") and could not be moved aside: " + why;
            open_reason_ = "the file is damaged and could not be set aside";
            log_error("platform: prefs file " + open_error_ + "; left it in place, progress will not be saved this run");
            notify("Progress could not be saved: " + open_reason_ + " (" + path_ + ")");
            return;
        }
        moved_aside_to_ = target;
        log_error("platform: prefs file " + path_ + " is damaged (" + f.message + "); kept it as " + target +
                  " and started with an empty store");
        notify("Saved progress was damaged and has been set aside: " + target + "; starting again from level 1");
        f = Failure{};
        if (connect_waiting(&f, true)) return;
    }
    open_error_ = path_ + ": " + f.message;
    open_reason_ = f.reason.empty() ? f.message : f.reason;
    // A file the game cannot write (a full disk, a read-only folder or file system) is still
    // the player's progress: read it, play on with it in memory, and try again at each save.
    std::string unread;
    if (!f.damaged && read_only_copy(&unread)) {
        in_memory_ = true;
        log_error("platform: prefs file " + path_ + " cannot be written (" + f.message +
                  "); playing on with its progress in memory, every save tries again");
        notify("Progress could not be saved: " + open_reason_ + " (" + path_ + ")");
        return;
    }
    if (!unread.empty()) open_error_ += "; nor read: " + unread;
    log_error("platform: cannot open prefs file " + path_ + ": " + f.message +
              (unread.empty() ? "" : " (nor read: " + unread + ")") +
              "; left it untouched, progress will not be saved this run");
    notify("Progress could not be saved: " + open_reason_ + " (" + path_ + ")");
}

// Two copies of the game starting on one new file meet here: the file's lock is busy for a
// moment, sometimes in ways SQLite's own wait does not cover (its log being set up).
bool SqlitePrefStore::connect_waiting(Failure* f, bool read_values) {
    for (int waited = 0;; waited += 20) {
        *f = Failure{};
        if (connect(f, read_values)) return true;
        const int primary = f->code & 0xff;
        if ((primary != SQLITE_BUSY && primary != SQLITE_LOCKED) || waited >= kOpenBusyMs) return false;
        sqlite3_sleep(20);
    }
}

bool SqlitePrefStore::read_only_copy(std::string* why) {
    values_.clear();
    held_.clear();
    bests_.clear();
    if (!path_exists(path_)) {
        bests_read_ = true;  // no file: nothing is stored, nothing to disagree with
        return true;
    }
    // Read-only first (it sees the log's last saves); a folder SQLite cannot even put its
    // lock index in is read as it stands, which is the file a clean close leaves.
    std::string uri = "file:";
    for (char c : path_) {
        if (c == '%' || c == '?' || c == '#') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02x", static_cast<unsigned char>(c));
            uri += hex;
        } else {
            uri += c;
        }
    }
    uri += "?immutable=1";
    const std::pair<const char*, int> ways[] = {{path_.c_str(), SQLITE_OPEN_READONLY},
                                                 {uri.c_str(), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI}};
    // A log with saves not yet folded in cannot be read as it stands: those saves would be
    // missed, and later written over.
    struct stat wal;
    const bool unfolded_log = ::lstat((path_ + "-wal").c_str(), &wal) == 0 && wal.st_size > 0;
    for (const auto& [name, flags] : ways) {
        if (unfolded_log && (flags & SQLITE_OPEN_URI)) break;
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(name, &db, flags, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_busy_timeout(db, kOpenBusyMs);
            rc = read_prefs(db);
            if (rc == SQLITE_OK) {
                read_bests(db);
                sqlite3_close_v2(db);
                return true;
            }
        }
        *why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        values_.clear();
        held_.clear();
    }
    return false;
}

bool SqlitePrefStore::reconnect(std::string* reason) {
    if (db_) return true;
    if (!in_memory_) {
        *reason = open_reason_;
        return false;
    }
    Failure f;
    if (!connect(&f, false)) {
        *reason = f.reason.empty() ? f.message : f.reason;
        log_error("platform: prefs file " + path_ + " still cannot be written (" + f.message + ")");
        return false;
    }
    in_memory_ = false;
    open_error_.clear();
    open_reason_.clear();
    log("platform: prefs file " + path_ + " can be written again");
    // Everything held in memory goes now, bests included.
    pending_ = true;
    if (bests_on_disk_) {
        for (const auto& [level, best] : bests_) bests_pending_.insert(level);
    } else {
        bests_pending_.clear();
        bests_clear_pending_ = false;
    }
    return true;
}

SqlitePrefStore::~SqlitePrefStore() {
    // A best still held for its run is the player's all the same.
    if (!bests_held_.empty()) commit_held_bests();
    // A store in memory tries the file once more on quitting, as a failed save does.
    std::string reason;
    if (!db_ && in_memory_ && save_pending() && !reconnect(&reason))
        log_error("platform: progress not saved to " + path_ + " at close (" + reason +
                  "); this run's progress is lost");
    if (db_) {
        // Whatever is still pending gets one last, slightly longer, try.
        if (save_pending()) sqlite3_busy_timeout(db_, kCloseBusyMs);
        if (pending_) {
            std::string reason;
            if (!write_prefs(&reason))
                log_error("platform: progress still not saved to " + path_ + " at close (" + reason +
                          "); this run's last progress is lost");
        }
        if (bests_clear_pending_ || !bests_pending_.empty()) sync_bests("best times (at close)");
    }
    for (const auto& [key, held] : held_)
        if (!held.handed_out)
            log_error("platform: store " + path_ + ": \"" + key + "\" holds " + held.shown + ", " + held.why +
                      "; left as it is");
    disconnect();
}

std::unique_ptr<SqlitePrefStore> SqlitePrefStore::open(const std::string& path, std::string* error) {
    auto store = std::make_unique<SqlitePrefStore>(path);
    if (!store->readable()) {
        if (error) *error = store->open_error();
        return nullptr;
    }
    if (error) error->clear();
    return store;
}

bool SqlitePrefStore::connect(Failure* f, bool read_values) {
    if (read_values) {
        values_.clear();
        held_.clear();
        unreadable_keys_.clear();
    }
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
        f->reason = plain_reason(db, rc);
        sqlite3_close_v2(db);
        return false;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kOpenBusyMs);
    // Until the file has passed its checks, closing must not fold the log into it or
    // delete the log: a damaged file is moved aside exactly as it was found.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    auto fail = [&](int code, bool checking_table) {
        f->code = code;
        f->message = sqlite3_errmsg(db);
        f->reason = plain_reason(db, code);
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
    // The tables are made in one transaction under the write lock: a second copy of the game
    // starting on the same new file waits for it, then finds them made.
    // A file that already has both asks for no write here (it may be read-only).
    rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name IN ('prefs', 'bests')",
                            -1, &st, nullptr);
    if (rc != SQLITE_OK) return fail(rc, true);
    rc = sqlite3_step(st);
    const bool made = rc == SQLITE_ROW && sqlite3_column_int(st, 0) == 2;
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW) return fail(rc, true);
    rc = made ? SQLITE_OK : sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, false);
    rc = sqlite3_exec(db,
                      "CREATE TABLE IF NOT EXISTS prefs("
                      "key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID",
                      nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return fail(rc, false);
    }
    const std::string bests_trouble = make_bests_table(db);
    rc = made ? SQLITE_OK : sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return fail(rc, false);
    }

    if (read_values) {
        rc = read_prefs(db);
        if (rc != SQLITE_OK) {
            values_.clear();
            held_.clear();
            unreadable_keys_.clear();
            return fail(rc, true);
        }
    }

    // Ours and sound: a clean close may fold the log back into the file again.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    db_ = db;
    bests_on_disk_ = bests_trouble.empty();
    if (!bests_trouble.empty()) {
        if (read_values) bests_.clear();
        log_error("platform: best times in " + path_ + " cannot be used (" + bests_trouble +
                  "); they are kept in memory only this run, saved progress is not affected");
    } else if (read_values) {
        read_bests(db);
        bests_on_disk_ = bests_read_;
    }
    // From here on every wait for a lock is a save's, on the main thread.
    sqlite3_busy_timeout(db, busy_ms_);
    return true;
}

int SqlitePrefStore::read_prefs(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    // A file made but never written holds no table yet: no progress.
    int rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_schema WHERE name = 'prefs'", -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(st);
    const bool has_table = rc == SQLITE_ROW && sqlite3_column_int(st, 0) > 0;
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW) return rc;
    if (!has_table) return SQLITE_OK;
    rc = sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    int keyless = 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        // Only a table made by hand can have rows keyed by anything but text; no key of
        // ours can name them, so they are left alone.
        if (sqlite3_column_type(st, 0) != SQLITE_TEXT) {
            ++keyless;
            continue;
        }
        const std::string key = column_string(st, 0);
        // No key of ours is anything but UTF-8: another program's row, left as it is.
        if (!is_valid_utf8(key)) {
            unreadable_keys_.push_back(key);
            continue;
        }
        Held held;
        if (const std::optional<int> v = entry_value(st, 1, &held.shown, &held.why))
            values_[key] = *v;
        else
            held_[key] = std::move(held);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return rc;
    // A few by name; a store full of them must not fill the log.
    constexpr size_t kNamed = 8;
    for (size_t i = 0; i < unreadable_keys_.size() && i < kNamed; ++i)
        log_error("platform: store " + path_ + ": the key \"" + valid_utf8(unreadable_keys_[i]) +
                  "\" is not UTF-8 text; its row is left as it is");
    if (unreadable_keys_.size() > kNamed)
        log_error("platform: store " + path_ + ": " + std::to_string(unreadable_keys_.size() - kNamed) +
                  " more key(s) that are not UTF-8 text; left as they are");
    if (keyless)
        log_error("platform: store " + path_ + ": " + std::to_string(keyless) +
                  " row(s) without a text key; left as they are");
    return SQLITE_OK;
}

// Inside the opening transaction: the bests table, made when missing. What is wrong with
// it when it is not ours (empty: it is).
std::string SqlitePrefStore::make_bests_table(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT type FROM sqlite_schema WHERE name = 'bests'", -1, &st, nullptr) != SQLITE_OK)
        return sqlite3_errmsg(db);
    int rc = sqlite3_step(st);
    const bool has_table = rc == SQLITE_ROW;
    const std::string type = has_table ? column_string(st, 0) : "";
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return sqlite3_errmsg(db);
    if (has_table && type != "table") return "'bests' is a " + type + ", not our table";
    if (sqlite3_exec(db,
                     "CREATE TABLE IF NOT EXISTS bests(level INTEGER PRIMARY KEY NOT NULL, seconds REAL NOT NULL, "
                     "points INTEGER NOT NULL)",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
        return sqlite3_errmsg(db);
    if (sqlite3_prepare_v2(db, "SELECT level, seconds, points FROM bests", -1, &st, nullptr) != SQLITE_OK)
        return std::string("not our table: ") + sqlite3_errmsg(db);
    sqlite3_finalize(st);
    return {};
}

void SqlitePrefStore::read_bests(sqlite3* db, bool quiet) {
    bests_.clear();
    bests_read_ = false;
    auto log_error = [&](const std::string& text) {
        if (!quiet) engine::log_error(text);
    };
    auto unusable = [&](const std::string& why) {
        log_error("platform: best times in " + path_ + " cannot be used (" + why +
                  "); they are kept in memory only this run, saved progress is not affected");
    };
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT type FROM sqlite_schema WHERE name = 'bests'", -1, &st, nullptr) != SQLITE_OK)
        return unusable(sqlite3_errmsg(db));
    int rc = sqlite3_step(st);
    const bool has_table = rc == SQLITE_ROW;
    const std::string type = has_table ? column_string(st, 0) : "";
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return unusable(sqlite3_errmsg(db));
    if (!has_table) {
        bests_read_ = true;  // a file read as it stands, made before its tables
        return;
    }
    if (type != "table") return unusable("'bests' is a " + type + ", not our table");
    if (sqlite3_prepare_v2(db, "SELECT level, seconds, points FROM bests", -1, &st, nullptr) != SQLITE_OK)
        return unusable(std::string("not our table: ") + sqlite3_errmsg(db));
    bests_read_ = true;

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
        bests_read_ = false;
        unusable(sqlite3_errmsg(db));
    }
}

void SqlitePrefStore::reload_bests() {
    // Only a store with nothing of its own in memory: a reload must never drop a best.
    if (!db_ || !bests_on_disk_ || bests_clear_pending_ || !bests_pending_.empty() || !bests_held_.empty()) return;
    read_bests(db_, true);
    bests_on_disk_ = bests_read_;
}

bool SqlitePrefStore::set_best(int level, BestTime best) {
    if (!PrefStore::set_best(level, best)) return false;
    // Held until its run is safely kept: the best and its run must not disagree after a kill.
    if (holding_bests_) {
        bests_held_.insert(level);
        return true;
    }
    return store_best(level);
}

bool SqlitePrefStore::store_best(int level) {
    const std::string what = "best time of level " + std::to_string(level);
    if (!db_) {
        if (in_memory_) bests_pending_.insert(level);
        std::string reason;
        if (!reconnect(&reason)) {
            log_error("platform: " + what + " not saved: " + path_ + " cannot be written (" + reason + "); " +
                      (in_memory_ ? "kept in memory, every save tries again" : "kept for this run only"));
            told_failure_ = told_failure_ || in_memory_;
            notify("Progress could not be saved: " + reason + " (" + path_ + ")");
            return false;
        }
        // The file takes saves again: the progress held back goes too.
        std::string unused;
        if (pending_) write_prefs(&unused);
    }
    if (!bests_on_disk_) {
        log_error("platform: " + what + " not saved: the best times of " + path_ +
                  " cannot be used; kept for this run only");
        notify("Best time could not be saved: the file's best times are not the game's (" + path_ + ")");
        return false;
    }
    bests_pending_.insert(level);
    return sync_bests(what);
}

void SqlitePrefStore::hold_bests(bool on) {
    holding_bests_ = on;
    if (!on) commit_held_bests();
}

bool SqlitePrefStore::commit_held_bests() {
    const std::set<int> held = std::move(bests_held_);
    bests_held_.clear();
    bool ok = true;
    for (int level : held)
        if (bests_.count(level)) ok = store_best(level) && ok;
    return ok;
}

bool SqlitePrefStore::delete_bests() {
    PrefStore::delete_bests();
    bests_held_.clear();
    const std::string what = "clearing of the best times";
    if (!db_) {
        if (in_memory_) {
            bests_pending_.clear();
            bests_clear_pending_ = true;
        }
        std::string reason;
        if (!reconnect(&reason)) {
            log_error("platform: " + what + " not saved: " + path_ + " cannot be written (" + reason + "); " +
                      (in_memory_ ? "kept in memory, every save tries again" : "kept for this run only"));
            return false;
        }
    }
    if (!bests_on_disk_) {
        log_error("platform: " + what + " not saved: the best times of " + path_ +
                  " cannot be used; kept for this run only");
        return false;
    }
    bests_pending_.clear();
    bests_clear_pending_ = true;
    return sync_bests(what);
}

// Writes what of the bests is in memory only: a clearing first, then the levels set since.
// One transaction, as a flush is: a crash leaves the old rows or the new ones. Rows of other
// levels, odd ones included, are never rewritten.
bool SqlitePrefStore::sync_bests(const std::string& what) {
    auto fail = [&](const char* stage, int rc) {
        const std::string msg = sqlite3_errmsg(db_);
        const std::string reason = plain_reason(db_, rc);
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        log_error("platform: " + what + " not saved to " + path_ + ": failed at " + stage + " (" + msg +
                  "); kept in memory, written with the next save");
        told_failure_ = true;
        notify("Best time could not be saved: " + reason + " (" + path_ + ")");
        return false;
    };

    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail("begin", rc);
    if (bests_clear_pending_ && (rc = sqlite3_exec(db_, "DELETE FROM bests", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return fail("delete", rc);
    if (!bests_pending_.empty()) {
        sqlite3_stmt* st = nullptr;
        rc = sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO bests(level, seconds, points) VALUES(?1, ?2, ?3)", -1,
                                &st, nullptr);
        if (rc != SQLITE_OK) return fail("insert", rc);
        for (int level : bests_pending_) {
            auto it = bests_.find(level);
            if (it == bests_.end()) continue;
            sqlite3_bind_int(st, 1, level);
            sqlite3_bind_double(st, 2, it->second.seconds);
            sqlite3_bind_int(st, 3, it->second.points);
            rc = sqlite3_step(st);
            sqlite3_reset(st);
            if (rc != SQLITE_DONE) {
                sqlite3_finalize(st);
                return fail("insert", rc);
            }
        }
        sqlite3_finalize(st);
    }
    if ((rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr)) != SQLITE_OK) return fail("commit", rc);
    bests_pending_.clear();
    bests_clear_pending_ = false;
    if (!pending_) save_landed();
    return true;
}

void SqlitePrefStore::disconnect() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

void SqlitePrefStore::set_busy_timeout_ms(int ms) {
    busy_ms_ = ms;
    if (db_) sqlite3_busy_timeout(db_, ms);
}

std::map<std::string, std::string> SqlitePrefStore::held_back() const {
    std::map<std::string, std::string> out;
    for (const auto& [key, held] : held_) out[key] = held.shown;
    return out;
}

bool SqlitePrefStore::has_key(const std::string& key) const { return values_.count(key) != 0; }

int SqlitePrefStore::get_int(const std::string& key, int fallback) const {
    auto it = values_.find(key);
    if (it != values_.end()) return it->second;
    auto held = held_.find(key);
    if (held != held_.end() && held->second.handed_out != fallback) {
        if (!held->second.handed_out)
            log_error("platform: store " + path_ + ": \"" + key + "\" holds " + held->second.shown + ", " +
                      held->second.why + "; the game uses " + std::to_string(fallback) + " until it saves that key");
        held->second.handed_out = fallback;
    }
    return fallback;
}

void SqlitePrefStore::set_int(const std::string& key, int value) {
    auto held = held_.find(key);
    if (held != held_.end()) {
        // Saving back the default the game was given is no change the game made: the row
        // stays as the player's file has it.
        if (held->second.handed_out == value) return;
        held_.erase(held);
    }
    values_[key] = value;
}

void SqlitePrefStore::delete_all() {
    values_.clear();
    held_.clear();
    unreadable_keys_.clear();
    cleared_ = true;
}

bool SqlitePrefStore::write_prefs(std::string* reason) {
    const char* stage = "begin";
    auto fail = [&](int rc) {
        const std::string msg = sqlite3_errmsg(db_);
        *reason = plain_reason(db_, rc);
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        log_error("platform: prefs flush to " + path_ + " failed at " + stage + " (" + msg +
                  "); the values stay in memory and go with the next flush");
        return false;
    };

    // One transaction: readers and a crash see the old set or the new. Rows held back stay
    // as they are (and rows keyed by anything but text) unless delete_all cleared them.
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    stage = "delete";
    std::string sql = "DELETE FROM prefs";
    if (!cleared_) {
        sql += " WHERE typeof(key) = 'text'";
        if (!held_.empty() || !unreadable_keys_.empty()) {
            sql += " AND key NOT IN (";
            for (size_t i = 0; i < held_.size() + unreadable_keys_.size(); ++i) sql += i ? ",?" : "?";
            sql += ")";
        }
    }
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    if (!cleared_) {
        int i = 0;
        for (const auto& [key, held] : held_)
            sqlite3_bind_text(st, ++i, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        for (const std::string& key : unreadable_keys_)
            sqlite3_bind_text(st, ++i, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    }
    rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return fail(rc);

    stage = "insert";
    rc = sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)", -1, &st, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    for (const auto& [key, value] : values_) {
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(st, 2, value);
        rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc != SQLITE_DONE) {
            sqlite3_finalize(st);
            return fail(rc);
        }
    }
    sqlite3_finalize(st);
    stage = "commit";
    if ((rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(rc);
    cleared_ = false;
    pending_ = false;
    return true;
}

void SqlitePrefStore::flush() {
    count_flush();
    std::string why_not;
    if (!db_ && !reconnect(&why_not)) {
        if (in_memory_) {
            pending_ = true;
            told_failure_ = true;
            log_error("platform: prefs not saved: " + path_ + " cannot be written (" + why_not +
                      "); kept in memory, the next save tries again");
        } else {
            log_error("platform: prefs not saved: " + open_error_);
        }
        notify("Progress could not be saved: " + why_not + " (" + path_ + ")");
        return;
    }
    std::string reason;
    if (!write_prefs(&reason)) {
        pending_ = true;
        told_failure_ = true;
        notify("Progress could not be saved: " + reason + " (" + path_ + ")");
        return;
    }
    // Bests a locked file refused earlier go now, with the lock gone.
    if ((bests_clear_pending_ || !bests_pending_.empty()) && !sync_bests("best times")) return;
    save_landed();
}

// After a failure notice, the player learns the progress reached the file after all.
void SqlitePrefStore::save_landed() {
    if (!told_failure_ || save_pending()) return;
    told_failure_ = false;
    log("platform: progress saved to " + path_ + " after the earlier failure");
    notify("Progress saved (" + path_ + ")");
}

}  // namespace engine
