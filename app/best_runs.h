// A level's best run, kept beside its best time so that the two always agree.
//
//   best_run_file(dir, level)         dir + "/best_runs/level_NN.skyrun-run"
//   best_run_label(level, best)       what a kept run's stopped_by says: its level and best
//   best_ghost_file(dir, level)       dir + "/best_runs/level_NN.skyrun-ghost", its ghost track
//   keep_run_and_best(dir, level, r)  keeps `r` as the level's best run, then commits the
//                                     store's held best (see below)
//   check_best_runs(dir, store)       at start: makes best_runs/ agree with the store
//   course_run_file(dir, hash)        dir + "/best_runs/course_<hash>.skyrun-run", a course's
//   course_ghost_file(dir, hash)      ... and its ghost track (".skyrun-ghost")
//   keep_course_run_and_best(...)     as keep_run_and_best, committing CourseBests
//   check_course_runs(dir)            at start: a course's finished .new taken in, others removed
//
// A ghost track given with the run goes the same way beside it (<ghost>.new, synced, renamed
// after the best is committed); it names the best's time, and a start judges it by that.
// The order makes a kill at any moment harmless: the run goes to <file>.new and is synced,
// then the store commits the best, then the .new is renamed over the old run. A start finds
// a .new that holds the stored best and puts it in place, or sets one that does not aside.
// Main thread only.
#pragma once

#include <string>

#include "engine/core/recording.h"
#include "engine/platform/prefs.h"

namespace skyrun {

std::string best_run_file(const std::string& data_dir, int level);
// "best of level 9: 12.345 s, 40 points"
std::string best_run_label(int level, const engine::BestTime& best);
std::string best_ghost_file(const std::string& data_dir, int level);

// False, with a log line and a notice, when the run could not be kept (the best is still
// committed: a best time matters more than its run). Also false, logged, when the store did
// not take the best: the run then waits as <file>.new for the next start to judge.
// `ghost`: the play's encoded ghost track, kept beside the run ("" keeps none; an old one,
// of an older best, is then removed with the run's replacement).
bool keep_run_and_best(const std::string& data_dir, int level, engine::Recording run, const std::string& ghost = {});

// Every run in best_runs/ that is not its level's stored best is set aside as
// <file>.set-aside-<n> with a log line; a finished .new holding the stored best takes its
// place, an unfinished one is removed. A run from before runs named their time
// ("best of level N") is kept while its level has a best. Does nothing when the store's
// best times could not be read. Reads the store's bests again first, under a lock that
// keep_run_and_best holds too, so another copy of the game is never judged half way. Ghost
// tracks are judged the same way: one that is not of the stored best (its level and time),
// or cannot be read, is set aside or (an unfinished .new) removed, with a log line.
void check_best_runs(const std::string& data_dir, engine::PrefStore& store);

// dir + "/course_times.json": the courses' bests and verified times (CourseBests).
std::string course_times_file(const std::string& data_dir);
// A course's best run and ghost, keyed by its hash (no level's name can be one of these).
std::string course_run_file(const std::string& data_dir, const std::string& hash);
std::string course_ghost_file(const std::string& data_dir, const std::string& hash);
// "best of course 7b1e03c9a4d25f60: 61.234 s, 0 points"
std::string course_run_label(const std::string& hash, const engine::BestTime& best);
bool keep_course_run_and_best(const std::string& data_dir, const std::string& hash, engine::Recording run,
                              const std::string& ghost = {});
// The autopilot's track of a course from its verification (--check-course), the course's
// "Autopilot" ghost: dir + "/best_runs/course_<hash>.autopilot.skyrun-ghost", written beside
// and renamed over the old. False, logged, when it could not be written.
std::string course_autopilot_file(const std::string& data_dir, const std::string& hash);
bool keep_course_autopilot_track(const std::string& data_dir, const std::string& hash, const std::string& track);
// After CourseBests::Open: each course_<hash>.*.new that holds the course's kept best takes the
// old one's place; any other is removed (its best was never kept).
void check_course_runs(const std::string& data_dir);

}  // namespace skyrun
