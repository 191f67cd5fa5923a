// Best times: the quickest completion of each level, kept in the device store beside the
// saved progress (in a table of its own, so a progress reset leaves them).
//
//   BestTimes::offer(level, seconds, points)  a completed play; keeps it when it is a new best
//   BestTimes::of(level)                      the best kept for a level, if any
//   BestTimes::beats(play, best)              less time wins; on equal time more points
//   BestTimes::clear_all()                    forgets every best (only when asked for)
//   BestTimes::take_new_best()                the level of a new best set since the last
//                                             call (0: none), for keeping its run
//   bests_report()                            {"3": {"time": 83.417, "points": 40}, ...}
//
// Times are game seconds from the briefing's first close to the completion, cut to the
// millisecond (so that two plays of equal time compare as equal, and a best shows the same
// whole seconds as the panel's Time figure). Main thread only.
#pragma once

#include <optional>

#include <nlohmann/json.hpp>

#include "engine/platform/prefs.h"

class BestTimes {
public:
    struct Offered {
        std::optional<engine::BestTime> best;  // the level's best after this play
        bool newBest = false;   // this play beat the old best, or was the first
        bool kept = false;      // the store took it (false: not a new best, or storage failed)
    };

    // A completed play of `level`. A new best is written to the store at once; a store
    // that cannot take it logs why and the game goes on with it for this run.
    static Offered offer(int level, double seconds, int points);
    static std::optional<engine::BestTime> of(int level);
    static bool beats(const engine::BestTime& play, const engine::BestTime& best);
    static void clear_all();
    static int take_new_best();
    // Seconds cut down to the millisecond, as they are kept.
    static double kept_seconds(double seconds);
};

// Every best kept in the current store, by level number in level order:
// {"N": {"time": seconds, "points": n}}, then each course's best as "course:<hash>". Empty
// object when there are none.
nlohmann::ordered_json bests_report();
