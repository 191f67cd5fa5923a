// Course bests: a player's course's best time and the autopilot's verified time of it, keyed
// by the course's hash, so a course edited later (another hash) starts with no best instead of
// showing a stale one. The twelve levels' bests, progress and unlock are kept elsewhere and
// never touched by these.
//
//   <data>/course_times.json, written whole beside itself and renamed over the old:
//   {"format": 1, "courses": {"7b1e03c9a4d25f60": {"best": {"time": 61.234, "points": 0},
//                                                  "autopilot": 59.5}}}
//
//   CourseBests::Open(path)                 reads the file ("" : memory only, for tests); one
//                                           that cannot be read is set aside (logged)
//   CourseBests::Of(hash) / Autopilot(hash)  the best kept, the verified time
//   CourseBests::Offer(hash, s, points)     a completed play; a new best waits for Commit()
//   CourseBests::TakeNewBest()              the hash of a new best since the last call ("")
//   CourseBests::Commit()                   writes the file (false: logged, a notice)
//   CourseBests::SetAutopilot(hash, s)      the verified time, written at once
//   CourseBests::MedalOf(hash)              its medal against the verified time
//   CourseBests::Key(hash)                  "course:<hash>", the report's key for a course
// Main thread only.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "engine/platform/prefs.h"
#include "progress/BestTimes.h"
#include "progress/Medals.h"

class CourseBests {
public:
    struct Entry {
        std::optional<engine::BestTime> best;
        std::optional<double> autopilot;  // seconds the autopilot took in a verification
    };

    static void Open(const std::string& path);
    static const std::string& Path();
    static std::optional<engine::BestTime> Of(const std::string& hash);
    static std::optional<double> Autopilot(const std::string& hash);
    static BestTimes::Offered Offer(const std::string& hash, double seconds, int points);
    static std::string TakeNewBest();
    static bool Commit();
    static bool SetAutopilot(const std::string& hash, double seconds);
    static Medal MedalOf(const std::string& hash);
    static const std::map<std::string, Entry>& All();
    static std::string Key(const std::string& hash) { return "course:" + hash; }
    // A hash as course files carry it: 16 lower-case hex digits.
    static bool PlausibleHash(const std::string& hash);
    // Forgets everything, with no file (tests).
    static void Reset();
};
