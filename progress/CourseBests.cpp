/*
 * Keeps the best time and the autopilot's time of each course in one in-memory map, backed by a
 * JSON file. Open() fills the map, or moves a file it cannot read aside. Offer() changes memory
 * alone; Commit() reads the file again, merges it with memory and replaces it whole, and
 * SetAutopilot() ends in a Commit() of its own. An empty path means memory only. All of this lives
 * in one unlocked static, so calls must stay on one thread, and Open() drops whatever was held
 * before it.
 */
#include "progress/CourseBests.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/core/json_file.h"
#include "engine/core/log.h"
#include "engine/core/utf8.h"
#include "engine/platform/synced_file.h"
#include "engine/platform/notices.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr std::size_t kTimesFileCap = 4u << 20;

// An empty path turns saving off. new_best holds the hash of the latest accepted best until
// TakeNewBest() collects it, and is empty when none waits.
struct Held {
    std::string path;
    std::map<std::string, CourseBests::Entry> entries;
    std::string new_best;
};

Held& held() {
    static Held h;
    return h;
}

// The same test guards reading and Offer(), so a best accepted in play is not dropped when the
// file is next read.
bool plausible(const std::string& hash, const engine::BestTime& b) {
    return CourseBests::PlausibleHash(hash) && engine::PrefStore::plausible_best(1, b);
}

// What the file holds; false (with `why`) when it is there but not ours to read.
bool read_times(const std::string& path, std::map<std::string, CourseBests::Entry>& out, std::string& why) {
    std::error_code ec;
    // No file yet is a normal first run: success, with nothing added to the map.
    if (!fs::exists(path, ec)) return true;
    std::string text;
    if (!engine::read_capped_file(path, kTimesFileCap, text, why)) return false;
    json doc;
    engine::JsonError fault;
    if (!engine::parse_json(text, doc, fault)) {
        why = fault.message(path);
        return false;
    }
    // The is_object() test must come first, because value() throws on a document that is an array
    // or a plain number.
    if (!doc.is_object() || doc.value("format", 0) != 1 || !doc.contains("courses") || !doc["courses"].is_object()) {
        why = path + ": not a course times file of format 1";
        return false;
    }
    for (const auto& [hash, e] : doc["courses"].items()) {
        // An odd entry is skipped, the others still count.
        if (!CourseBests::PlausibleHash(hash) || !e.is_object()) {
            // Cutting at 40 bytes can split a character, so the piece goes through valid_utf8
            // before it is logged.
            engine::log_error("course bests: " + path + ": entry \"" + engine::valid_utf8(hash.substr(0, 40)) +
                              "\" skipped: not a course's hash and times");
            continue;
        }
        CourseBests::Entry entry;
        // A missing member comes back as null and fails the type test. A time of 61 passes as well
        // as 61.234, but points written as 3.0 are refused.
        if (const auto b = e.find("best"); b != e.end() && b->is_object() && b->value("time", json()).is_number() &&
                                           b->value("points", json()).is_number_integer()) {
            const engine::BestTime best{(*b)["time"].get<double>(), (*b)["points"].get<int>()};
            if (plausible(hash, best)) entry.best = best;
        }
        if (const auto a = e.find("autopilot"); a != e.end() && a->is_number()) {
            const double s = a->get<double>();
            if (std::isfinite(s) && s > 0 && s <= engine::kMaxBestSeconds) entry.autopilot = s;
        }
        // An entry whose two values were both refused is left out, so a hash read into the map has
        // at least one time.
        if (entry.best || entry.autopilot) out[hash] = entry;
    }
    return true;
}

// The map gives the hashes in sorted order and ordered_json keeps "format" ahead of "courses", so
// equal entries give the same text.
std::string times_text(const std::map<std::string, CourseBests::Entry>& entries) {
    nlohmann::ordered_json courses = nlohmann::ordered_json::object();
    for (const auto& [hash, e] : entries) {
        nlohmann::ordered_json j = nlohmann::ordered_json::object();
        if (e.best) j["best"] = {{"time", e.best->seconds}, {"points", e.best->points}};
        if (e.autopilot) j["autopilot"] = *e.autopilot;
        courses[hash] = std::move(j);
    }
    nlohmann::ordered_json doc;
    doc["format"] = 1;
    doc["courses"] = std::move(courses);
    return doc.dump(1) + "\n";
}

// Beside the file, synced, then renamed over it: a kill leaves the old times or the new.
int write_whole_file(const std::string& path, const std::string& text) {
    // In the same folder as the target, since a rename replaces a file in one step only within one
    // file system.
    const std::string fresh = path + ".new";
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    int err = engine::write_synced(fresh, text);
    // errno is copied at once, because the unlink below may overwrite it.
    if (!err && ::rename(fresh.c_str(), path.c_str()) != 0) err = errno;
    if (err) {
        ::unlink(fresh.c_str());
        return err;
    }
    // The rename itself is sure to outlast a power cut only once the folder is synced too.
    engine::sync_folder(fs::path(path).parent_path().string());
    return 0;
}

}  // namespace

bool CourseBests::PlausibleHash(const std::string& hash) {
    if (hash.size() != 16) return false;
    for (char c : hash)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

void CourseBests::Open(const std::string& path) {
    Held& h = held();
    h = Held{};
    h.path = path;
    if (path.empty()) return;
    std::string why;
    // read_times() fails only before it stores its first entry, so after a failure the map is
    // still empty.
    if (read_times(path, h.entries, why)) return;
    // Set aside, never written over: what it held may still be read by hand.
    for (int n = 1; n < 10000; ++n) {
        const std::string aside = path + ".set-aside-" + std::to_string(n);
        struct stat st;
        // lstat also sees a dangling link as a taken name. The check matters because rename would
        // silently replace an existing file.
        if (::lstat(aside.c_str(), &st) == 0) continue;
        if (::rename(path.c_str(), aside.c_str()) == 0) {
            engine::log_error("course bests: " + why + "; set aside as " + aside + ", courses start with no bests");
            return;
        }
        break;
    }
    engine::log_error("course bests: " + why + "; it could not be set aside, so course bests stay in memory this run");
    // With the path cleared, Commit() writes nothing and so cannot overwrite the file that stayed
    // in place.
    h.path.clear();
}

const std::string& CourseBests::Path() { return held().path; }

std::optional<engine::BestTime> CourseBests::Of(const std::string& hash) {
    const auto& e = held().entries;
    const auto it = e.find(hash);
    return it == e.end() ? std::nullopt : it->second.best;
}

std::optional<double> CourseBests::Autopilot(const std::string& hash) {
    const auto& e = held().entries;
    const auto it = e.find(hash);
    return it == e.end() ? std::nullopt : it->second.autopilot;
}

BestTimes::Offered CourseBests::Offer(const std::string& hash, double seconds, int points) {
    const engine::BestTime play{BestTimes::kept_seconds(seconds), points};
    BestTimes::Offered out;
    // Filled in first, so a refused or slower play still hands the caller the best that stands.
    out.best = Of(hash);
    if (!plausible(hash, play)) {
        engine::log_error("course bests: best time refused for course " + hash + ": " + std::to_string(seconds) +
                          " s is not a time a play can take");
        return out;
    }
    if (out.best && !BestTimes::beats(play, *out.best)) return out;
    // Only the best is assigned; an autopilot time already held for this course stays.
    held().entries[hash].best = play;
    held().new_best = hash;
    out.best = play;
    out.newBest = true;
    out.kept = true;
    return out;
}

std::string CourseBests::TakeNewBest() {
    std::string hash;
    // The swap leaves new_best empty, so the same best is reported once.
    std::swap(hash, held().new_best);
    return hash;
}

bool CourseBests::Commit() {
    Held& h = held();
    if (h.path.empty()) return true;
    // Another copy of the game may have kept a course's time since: the better of the two stays.
    std::map<std::string, Entry> merged;
    std::string why;
    if (read_times(h.path, merged, why)) {
        for (const auto& [hash, e] : h.entries) {
            // merged starts as the file's content, so courses found only there survive. On a tie
            // the file's best stays, because memory's must beat it.
            Entry& m = merged[hash];
            if (e.best && (!m.best || BestTimes::beats(*e.best, *m.best))) m.best = e.best;
            // Autopilot times are not compared: the one in memory replaces the file's, even when
            // it is slower.
            if (e.autopilot) m.autopilot = e.autopilot;
        }
        h.entries = std::move(merged);
    }
    if (const int err = write_whole_file(h.path, times_text(h.entries))) {
        engine::log_error("course bests: not saved: " + h.path + ": " + std::strerror(err));
        engine::notify("Course times could not be saved: " + std::string(std::strerror(err)) + " (" + h.path + ")");
        return false;
    }
    return true;
}

// False means either a refused value, with nothing changed, or a failed save, after which the time
// is still held in memory. The Commit() also writes any best still waiting.
bool CourseBests::SetAutopilot(const std::string& hash, double seconds) {
    if (!PlausibleHash(hash) || !std::isfinite(seconds) || seconds <= 0 || seconds > engine::kMaxBestSeconds) return false;
    held().entries[hash].autopilot = seconds;
    return Commit();
}

Medal CourseBests::MedalOf(const std::string& hash) {
    const std::optional<engine::BestTime> best = Of(hash);
    return Medals::Earned(best ? std::optional<double>(best->seconds) : std::nullopt, Autopilot(hash));
}

// The live map, not a copy: later Offer(), Commit() and Reset() calls change what the reference
// shows.
const std::map<std::string, CourseBests::Entry>& CourseBests::All() { return held().entries; }

void CourseBests::Reset() { held() = Held{}; }
