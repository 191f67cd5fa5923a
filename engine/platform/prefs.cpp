/*
 * Implements the in-memory store of integer entries, the best-time map that the base class keeps
 * for its subclasses, the holder of the current store, and the choice of data directory. Integer
 * changes collect in values_ until flush copies them to flushed_, whereas an accepted best time
 * goes straight into bests_.
 */
#include "engine/platform/prefs.h"

#include <pwd.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/core/log.h"

namespace engine {

PrefStore::~PrefStore() = default;

std::optional<BestTime> PrefStore::best(int level) const {
    auto it = bests_.find(level);
    if (it == bests_.end()) return std::nullopt;
    return it->second;
}

// Both ends are inclusive: level 10000 at 1e7 seconds passes, while level 0, a negative time, NaN
// or infinity fails.
bool PrefStore::plausible_best(int level, const BestTime& best) {
    return level >= 1 && level <= kMaxBestLevel && std::isfinite(best.seconds) && best.seconds >= 0 &&
           best.seconds <= kMaxBestSeconds;
}

bool PrefStore::set_best(int level, BestTime best) {
    if (!plausible_best(level, best)) {
        log_error("platform: best time refused for level " + std::to_string(level) + ": " +
                  std::to_string(best.seconds) + " s is not a time a play can take");
        return false;
    }
    bests_[level] = best;
    return true;
}

bool PrefStore::delete_bests() {
    bests_.clear();
    return true;
}

bool MemoryPrefStore::has_key(const std::string& key) const { return values_.count(key) != 0; }

int MemoryPrefStore::get_int(const std::string& key, int fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

void MemoryPrefStore::set_int(const std::string& key, int value) { values_[key] = value; }
void MemoryPrefStore::delete_all() { values_.clear(); }

void MemoryPrefStore::flush() {
    count_flush();
    // Copies the whole map rather than merging, so keys dropped by delete_all disappear from
    // flushed_ too.
    flushed_ = values_;
}

namespace {
std::unique_ptr<PrefStore>& current_store() {
    static std::unique_ptr<PrefStore> current = std::make_unique<MemoryPrefStore>();
    return current;
}
}  // namespace

PrefStore& prefs() { return *current_store(); }

void set_prefs(std::unique_ptr<PrefStore> store) {
    current_store() = store ? std::move(store) : std::make_unique<MemoryPrefStore>();
}

std::string default_data_dir() {
    namespace fs = std::filesystem;
    fs::path base;
    // The XDG base-directory rules ignore relative values.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !home[0]) {
            // With HOME unset or empty, the home directory comes from the password entry of the
            // real user id; getpwuid returns null when there is none.
            const passwd* pw = getpwuid(getuid());
            home = pw ? pw->pw_dir : nullptr;
        }
        if (!home || !home[0]) {
            log_error("platform: neither XDG_DATA_HOME nor HOME is set; keeping data in the current directory");
            home = ".";
        }
        base = fs::path(home) / ".local" / "share";
    }
    fs::path dir = base / "skyrun";

    std::error_code ec;
    // Only a directory created here has its mode set to owner-only; an existing one keeps its
    // permissions. The error_code overloads report filesystem failures through ec instead of
    // throwing, so the path is still returned when creation fails.
    if (!fs::is_directory(dir, ec)) {
        fs::create_directories(dir, ec);
        if (ec) {
            log_error("platform: could not create data directory " + dir.string() + ": " + ec.message());
        } else {
            fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
        }
    }
    return dir.string();
}

std::string default_prefs_path(const std::string& data_dir) { return data_dir + "/prefs.sqlite3"; }

}  // namespace engine
