// Medals: what a level's best time earns against the autopilot's own run of that level (its
// reference time, shipped with the game). They follow from the bests table and the reference
// times alone; nothing of them is stored.
//
//   Autopilot   the best beats the autopilot's time
//   Gold        the best is within 10 % of it (at most 1.10 times)
//   Silver      within 35 % (at most 1.35 times)
//   Bronze      the level was completed (the only medal of a level with no reference time)
//
//   Medals::Earned(best, reference)      the medal for those times (None: no best)
//   Medals::Next(medal, reference)       the next medal up and the time to beat for it
//   Medals::Line(best, reference)        "Silver medal · Gold: beat 1:05.2" (the end panel's)
//   Medals::SetReferenceTime(level, s)   the reference time of a level (the runner reads them)
//   Medals::Of(level)                    the medal of the level's kept best
//   Medals::Count() / Medals::Most()     medal steps earned over all levels (Bronze 1 ..
//                                        Autopilot 4) and the most there are (4 a level)
//   medals_report()                      {"3": "gold", ...} for every level with a best, then
//                                        "course:<hash>" for each course with one
// Times compare to the millisecond, as bests are kept. Main thread only.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

enum class Medal { None, Bronze, Silver, Gold, Autopilot };

class Medals {
public:
    struct Target {
        Medal medal = Medal::None;
        double seconds = 0;  // the time to beat, to the tenth below the threshold
    };

    static constexpr int kLevels = 12;

    static const char* Name(Medal m);   // "autopilot", "gold", "silver", "bronze", "none"
    static const char* Title(Medal m);  // "Autopilot", "Gold", ...
    static Medal Earned(std::optional<double> best, std::optional<double> reference);
    static std::optional<Target> Next(Medal m, std::optional<double> reference);
    static std::string Line(double best, std::optional<double> reference);
    static void SetReferenceTime(int level, std::optional<double> seconds);
    static std::optional<double> ReferenceTime(int level);
    static void ClearReferenceTimes();
    static Medal Of(int level);
    static int Count();
    static int Most() { return kLevels * 4; }
    // "1:05.2": minutes, seconds and tenths.
    static std::string TenthsText(double seconds);
};

nlohmann::ordered_json medals_report();
