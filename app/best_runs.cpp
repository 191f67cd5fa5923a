/*
 * Keeps the recorded run and ghost track of each best time in best_runs/, in step with the times
 * held by the preference store and CourseBests. Saving writes the files under a .new name, commits
 * the best time and only then renames them into place, so an interruption leaves a state that the
 * start-up checks can finish or undo. Those checks compare each file with the stored best, then
 * put it in place, remove it or set it aside. Saving a best and checking both hold a lock on the
 * folder, so two copies of the game do not act on each other's half-done work.
 */
#include "app/best_runs.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

#include "engine/core/ghost_track.h"
#include "engine/core/log.h"
#include "engine/platform/notices.h"
#include "engine/platform/synced_file.h"
#include "progress/CourseBests.h"

namespace skyrun {

namespace fs = std::filesystem;

namespace {

// Four characters long; check_course_runs relies on that length when it cuts the suffix off.
const char kNewSuffix[] = ".new";

// Wording for the player's notice; the log lines use the system's own text.
std::string plain_write_error(int err) {
    switch (err) {
        case ENOSPC:
        case EDQUOT: return "the disk is full";
        case EROFS: return "the disk is read-only";
        case EACCES:
        case EPERM: return "no permission to write the file";
        default: return std::strerror(err);
    }
}

// Another copy of the game on the same data folder may be between writing a run and
// committing its best: its start-up check must not judge that run half way.
class FolderLock {
public:
    // The lock belongs to this opened descriptor, so a second FolderLock on the same folder within
    // one process would wait for the first for ever; do not nest them. O_CLOEXEC keeps a started
    // program from inheriting the descriptor and holding the lock on. flock is repeated only when
    // a signal interrupts it.
    explicit FolderLock(const std::string& folder)
        : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ >= 0)
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    // Closing the descriptor releases the lock, also when the process is killed.
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_;
};

// OlderRun is a run labelled with its level but no time, so it can be neither confirmed nor
// refuted. The checks leave such a run in place while the level has a best.
enum class Verdict { Best, NotBest, Unreadable, OlderRun };

struct Judged {
    Verdict verdict = Verdict::Unreadable;
    std::string why;
};

// Compares the label stored in the recording with the one built from the stored best. For level 3
// at 41.256 s and 120 points both must read "best of level 3: 41.256 s, 120 points"; a difference
// in time or points makes it NotBest. lstat does not follow links, so a symbolic link is "not a
// file" here.
Judged judge(const std::string& path, int level, const engine::PrefStore& store) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return {Verdict::Unreadable, std::strerror(errno)};
    if (!S_ISREG(st.st_mode)) return {Verdict::Unreadable, "not a file"};
    engine::Recording rec;
    std::string err;
    if (!engine::read_recording(path, rec, err)) return {Verdict::Unreadable, err};
    const std::optional<engine::BestTime> best = store.best(level);
    if (best && rec.stopped_by == best_run_label(level, *best)) return {Verdict::Best, {}};
    if (rec.stopped_by == "best of level " + std::to_string(level))
        return best ? Judged{Verdict::OlderRun, {}} : Judged{Verdict::NotBest, "the level has no best time"};
    return {Verdict::NotBest, "it is the run of \"" + rec.stopped_by + "\", the store holds " +
                                  (best ? best_run_label(level, *best) : "no best for the level")};
}

// A ghost track is the best's when it names its level and, to the millisecond, its time.
Judged judge_ghost(const std::string& path, int level, const engine::PrefStore& store) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return {Verdict::Unreadable, std::strerror(errno)};
    if (!S_ISREG(st.st_mode)) return {Verdict::Unreadable, "not a file"};
    engine::GhostTrack t;
    std::string err;
    if (!engine::read_ghost_track(path, t, err)) return {Verdict::Unreadable, err};
    const std::optional<engine::BestTime> best = store.best(level);
    if (!best) return {Verdict::NotBest, "the level has no best time"};
    // Rounding both sides hides differences below a millisecond: 41.2561 and 41.2564 both give
    // 41256. Points are not compared.
    if (t.level == level && std::llround(t.final_time * 1000) == std::llround(best->seconds * 1000))
        return {Verdict::Best, {}};
    char why[160];
    std::snprintf(why, sizeof why, "it is a ghost of level %d in %.3f s, the store holds %.3f s", t.level, t.final_time,
                  best->seconds);
    return {Verdict::NotBest, why};
}

// Takes the first free number, since rename would silently replace an existing file. lstat also
// counts a dangling link as taken. target is written only on success.
bool set_aside(const std::string& path, std::string* target) {
    for (int n = 1; n < 10000; ++n) {
        const std::string t = path + ".set-aside-" + std::to_string(n);
        struct stat st;
        if (::lstat(t.c_str(), &st) == 0) continue;
        if (::rename(path.c_str(), t.c_str()) != 0) return false;
        *target = t;
        return true;
    }
    return false;
}

// A file that does not match is renamed rather than deleted, so a player's recording can still be
// recovered by hand.
void put_aside(const std::string& path, int level, const std::string& why) {
    std::string target;
    if (set_aside(path, &target))
        engine::log_error("best runs: " + path + " is not level " + std::to_string(level) + "'s best run (" + why +
                          "); set aside as " + target);
    else
        engine::log_error("best runs: " + path + " is not level " + std::to_string(level) + "'s best run (" + why +
                          ") and could not be set aside: " + std::strerror(errno));
}

// What the start-up check looks after in best_runs/: the runs, and the ghost tracks beside them.
struct KeptFile {
    // Must equal the ending that file_of produces, because file names are matched against it.
    const char* suffix;  // after "level_NN"
    std::string (*file_of)(const std::string& data_dir, int level);
    Judged (*judge)(const std::string& path, int level, const engine::PrefStore& store);
    const char* becomes;  // what a finished .new becomes, for the log
};

// Puts a finished .new of each level in place, removes an unfinished one, and sets aside
// whatever is not its level's best.
void check_kept_files(const std::string& data_dir, const fs::path& folder, const engine::PrefStore& store,
                      const KeptFile& kind) {
    std::error_code ec;
    // Names are gathered first and files renamed afterwards, so the folder does not change under
    // the iterator.
    std::map<int, bool> levels;  // level -> a .new is there
    // %n stores how many characters were matched and is not counted in sscanf's result. It stays 0
    // when the text after the number differs, which is why the test below needs used as well as
    // the count of 1.
    const std::string pattern = std::string("level_%d") + kind.suffix + "%n";
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        int level = 0, used = 0;
        if (std::sscanf(name.c_str(), pattern.c_str(), &level, &used) != 1 || used == 0 || level < 1 ||
            name.compare(0, 6, "level_") != 0)
            continue;
        // For "level_07.skyrun-run.new", used is 19 and rest is ".new". Files already set aside
        // have some other rest and are passed over, so they are not judged again at each start.
        const std::string rest = name.substr(static_cast<size_t>(used));
        // Accepts only the spelling that file_of writes: "level_7.skyrun-run" also parses as level
        // 7 but is skipped, since the steps below would act on level_07.
        if (fs::path(kind.file_of(data_dir, level)).filename() != name.substr(0, static_cast<size_t>(used))) continue;
        if (rest.empty())
            levels.emplace(level, false);
        else if (rest == kNewSuffix)
            levels[level] = true;
    }
    // The .new is settled before the file in place, so that a best still waiting takes over first
    // and the check further down then judges the new content.
    for (const auto& [level, has_new] : levels) {
        const std::string path = kind.file_of(data_dir, level);
        if (has_new) {
            const std::string fresh = path + kNewSuffix;
            const Judged j = kind.judge(fresh, level, store);
            if (j.verdict == Verdict::Best) {
                if (::rename(fresh.c_str(), path.c_str()) == 0) {
                    // Syncs the folder so that the new name, and not just the file's content,
                    // reaches the disk.
                    engine::sync_folder(folder.string());
                    engine::log("best runs: " + fresh + " holds level " + std::to_string(level) + "'s best; it is now its " +
                                kind.becomes);
                } else {
                    engine::log_error("best runs: " + fresh + " could not take the place of " + path + ": " +
                                      std::strerror(errno));
                }
            } else if (j.verdict == Verdict::Unreadable) {
                // A .new that cannot be read is taken as a write that was cut short and is
                // deleted; a readable one of another run is set aside instead.
                if (::unlink(fresh.c_str()) == 0)
                    engine::log_error("best runs: removed the unfinished " + fresh + " (" + j.why + ")");
                else
                    engine::log_error("best runs: could not remove the unfinished " + fresh + ": " +
                                      std::strerror(errno));
            } else {
                put_aside(fresh, level, j.why);
            }
        }
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0) continue;
        // An older run (one that does not name its time) stays while its level has a best.
        const Judged j = kind.judge(path, level, store);
        if (j.verdict == Verdict::NotBest || j.verdict == Verdict::Unreadable) put_aside(path, level, j.why);
    }
}

}  // namespace

// At least two digits: level 7 gives "level_07", level 120 gives "level_120". check_kept_files
// compares names with this result, so a change of format would make it pass over existing files.
std::string best_run_file(const std::string& data_dir, int level) {
    char name[32];
    std::snprintf(name, sizeof name, "level_%02d.skyrun-run", level);
    return data_dir + "/best_runs/" + name;
}

std::string best_ghost_file(const std::string& data_dir, int level) {
    char name[32];
    std::snprintf(name, sizeof name, "level_%02d.skyrun-ghost", level);
    return data_dir + "/best_runs/" + name;
}

// This text is the link between a recording and its best time. judge compares it exactly, so a
// change to the format makes runs already saved look like another run.
std::string best_run_label(int level, const engine::BestTime& best) {
    char text[96];
    std::snprintf(text, sizeof text, "best of level %d: %.3f s, %d points", level, best.seconds, best.points);
    return text;
}

namespace {

// The run (and its ghost) beside the old as .new, synced; then `commit` keeps the best; then
// the .new files are renamed over the old. See keep_run_and_best.
bool keep_beside(const std::string& what, const std::string& path, const std::string& ghost_path,
                 engine::Recording run, const std::string& ghost, bool (*commit)()) {
    // Same folder as the final file, so the rename stays within one file system and replaces the
    // old file in a single step.
    const std::string fresh = path + kNewSuffix;

    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    // Taken after the folder is created, because the lock opens the folder itself, and held until
    // the return, across the commit and both renames.
    FolderLock lock(fs::path(path).parent_path().string());
    int err = ec ? ec.value() : engine::write_synced(fresh, engine::encode_recording(run));
    const std::string ghost_fresh = ghost_path + kNewSuffix;
    if (!err && !ghost.empty()) {
        err = engine::write_synced(ghost_fresh, ghost);
        // Run and ghost are kept together or not at all. A leftover .new run would match the best
        // committed below, and the next start would put it in place after this call had reported
        // failure.
        if (err) ::unlink(fresh.c_str());
    }
    // The .new's name on the disk too, before the best that needs it.
    if (!err) engine::sync_folder(fs::path(path).parent_path().string());
    // Only now, with the run safe, the best: a kill before this leaves the old best and its
    // old run; after it, a .new that the next start puts in place.
    const bool committed = commit();
    // The best time has been committed even though the files failed, so a full disk costs the
    // recording but not the time. An old level run that names its time then no longer matches and
    // is set aside at the next check.
    if (err) {
        engine::log_error(what + " not kept: " + fresh + ": " + std::strerror(err));
        engine::notify("Best run could not be kept: " + plain_write_error(err) + " (" + path + ")");
        return false;
    }
    // The .new files stay, as the old run still matches the stored best. The next start judges
    // them against whatever the store holds then.
    if (!committed) {
        engine::log_error(what + " waits as " + fresh + ": its best time is not saved yet");
        return false;
    }
    // The ghost first: a kill between the two leaves a .new run the next start puts in place.
    if (!ghost.empty() && ::rename(ghost_fresh.c_str(), ghost_path.c_str()) != 0)
        engine::log_error(what + ": its ghost track not kept: " + ghost_path + ": " + std::strerror(errno));
    else if (ghost.empty() && ::unlink(ghost_path.c_str()) == 0)
        engine::log(what + ": the ghost track of the old best removed (this run has none)");
    if (::rename(fresh.c_str(), path.c_str()) != 0) {
        // Saved at once, because the logging below may change errno.
        const int e = errno;
        engine::log_error(what + " not kept: " + path + ": " + std::strerror(e));
        engine::notify("Best run could not be kept: " + plain_write_error(e) + " (" + path + ")");
        return false;
    }
    engine::sync_folder(fs::path(path).parent_path().string());
    return true;
}

// Gives the member call the plain function type that keep_beside expects.
bool commit_level_bests() { return engine::prefs().commit_held_bests(); }

}  // namespace

// The new best must already be in the store when this is called: the run's label is made from it,
// replacing whatever stopped_by held. With no best for the level no file is written, and the
// result is only that of the commit.
bool keep_run_and_best(const std::string& data_dir, int level, engine::Recording run, const std::string& ghost) {
    const std::optional<engine::BestTime> best = engine::prefs().best(level);
    if (!best) return engine::prefs().commit_held_bests();
    run.stopped_by = best_run_label(level, *best);
    return keep_beside("best run of level " + std::to_string(level), best_run_file(data_dir, level),
                       best_ghost_file(data_dir, level), std::move(run), ghost, commit_level_bests);
}

std::string course_times_file(const std::string& data_dir) { return data_dir + "/course_times.json"; }

std::string course_run_file(const std::string& data_dir, const std::string& hash) {
    return data_dir + "/best_runs/course_" + hash + ".skyrun-run";
}

std::string course_ghost_file(const std::string& data_dir, const std::string& hash) {
    return data_dir + "/best_runs/course_" + hash + ".skyrun-ghost";
}

// Same role as best_run_label, with the course hash in place of the level number.
// check_course_runs compares it exactly.
std::string course_run_label(const std::string& hash, const engine::BestTime& best) {
    char text[96];
    std::snprintf(text, sizeof text, ": %.3f s, %d points", best.seconds, best.points);
    return "best of course " + hash + text;
}

bool keep_course_run_and_best(const std::string& data_dir, const std::string& hash, engine::Recording run,
                              const std::string& ghost) {
    const std::optional<engine::BestTime> best = CourseBests::Of(hash);
    // The hash becomes part of a file name, so one that fails PlausibleHash gets no files. Its
    // best time is still committed.
    if (!best || !CourseBests::PlausibleHash(hash)) return CourseBests::Commit();
    run.stopped_by = course_run_label(hash, *best);
    return keep_beside("best run of course " + hash, course_run_file(data_dir, hash), course_ghost_file(data_dir, hash),
                       std::move(run), ghost, CourseBests::Commit);
}

std::string course_autopilot_file(const std::string& data_dir, const std::string& hash) {
    return data_dir + "/best_runs/course_" + hash + ".autopilot.skyrun-ghost";
}

// No best time depends on this track, so there is no commit between writing and renaming. On
// failure the .new is removed and an earlier track stays as it was.
bool keep_course_autopilot_track(const std::string& data_dir, const std::string& hash, const std::string& track) {
    const std::string path = course_autopilot_file(data_dir, hash);
    const std::string fresh = path + kNewSuffix;
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    int err = ec ? ec.value() : engine::write_synced(fresh, track);
    if (!err && ::rename(fresh.c_str(), path.c_str()) != 0) err = errno;
    if (err) {
        ::unlink(fresh.c_str());
        engine::log_error("best runs: the autopilot's track of course " + hash + " not kept: " + path + ": " +
                          std::strerror(err));
        return false;
    }
    engine::sync_folder(fs::path(path).parent_path().string());
    return true;
}

void check_course_runs(const std::string& data_dir) {
    const fs::path folder = fs::path(data_dir) / "best_runs";
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return;
    FolderLock lock(folder.string());
    std::vector<std::string> fresh;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Only .new files are looked at; unlike the level check, this one does not judge the files
        // already in place.
        if (name.rfind("course_", 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, kNewSuffix) == 0)
            fresh.push_back(it->path().string());
    }
    for (const std::string& f : fresh) {
        const std::string name = fs::path(f).filename().string();
        // "course_" is 7 characters and a hash takes the next 16. The comparisons below rebuild
        // the whole name, so a hash of another length matches neither form. An autopilot .new does
        // not match either, and is removed as a write that was never finished.
        const std::string hash = name.substr(7, 16);
        const std::optional<engine::BestTime> best = CourseBests::Of(hash);
        bool theirs = false;
        if (best && name == "course_" + hash + ".skyrun-run.new") {
            engine::Recording rec;
            std::string err;
            // The recording names its course in its label, while a ghost is tied to the course by
            // its file name and checked by time alone, to the millisecond.
            theirs = engine::read_recording(f, rec, err) && rec.stopped_by == course_run_label(hash, *best);
        } else if (best && name == "course_" + hash + ".skyrun-ghost.new") {
            engine::GhostTrack t;
            std::string err;
            theirs = engine::read_ghost_track(f, t, err) && std::llround(t.final_time * 1000) == std::llround(best->seconds * 1000);
        }
        const std::string kept = f.substr(0, f.size() - 4);
        if (theirs && ::rename(f.c_str(), kept.c_str()) == 0) {
            engine::log("best runs: " + f + " holds its course's best; it is now in place");
        } else if (::unlink(f.c_str()) == 0) {
            engine::log_error("best runs: removed " + f + ": it is not its course's kept best");
        }
    }
    engine::sync_folder(folder.string());
}

void check_best_runs(const std::string& data_dir, engine::PrefStore& store) {
    // Without this the files would be judged against bests that do not come from storage, and good
    // runs could be set aside as not matching.
    if (!store.bests_from_storage()) return;
    const fs::path folder = fs::path(data_dir) / "best_runs";
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return;
    FolderLock lock(folder.string());
    // Under the lock, what the store holds now: another copy may have kept a best since.
    store.reload_bests();
    // Runs and ghosts are checked separately, so a ghost that does not match is set aside without
    // touching its run.
    check_kept_files(data_dir, folder, store, {".skyrun-run", best_run_file, judge, "best run"});
    check_kept_files(data_dir, folder, store, {".skyrun-ghost", best_ghost_file, judge_ghost, "ghost track"});
}

}  // namespace skyrun
