// Split times: each timed event of a play (a ring, a goal, a hand-over, the finish) against
// the same event of another run of the level.
//
//   match_splits(run, other)        for each of the run's splits, the other's split of the same
//                                   event (the same name, as many of that name before it), or none
//   split_gaps(run, other)          the run's splits with their signed gaps (run minus other)
//   best_possible(run, best)        the sum of the faster of the two runs over each stretch
//                                   between consecutive splits the runs share
//   gap_text(gap)                   "-0.42", "+1.30": hundredths, the sign always shown
//   split_clock(seconds)            "1:02.41"
//   split_board().after_frame(e, d) the gap under the level timer at each split (about 2 s of
//                                   game time) and the end panel's table; after ghost_run().show
//                                   (in a replay, after ghost_run().after_frame)
//   split_board().report()          the report's "splits": this play's, gaps to the shown ghost
//
// Split times are only shown: nothing of them enters a recording or reaches the play.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/ghost_track.h"

namespace engine {
class Engine;
}

namespace skyrun {

inline constexpr double kSplitGapSeconds = 2.0;  // how long a gap stays under the timer
inline constexpr int kSplitTableRows = 9;        // the end panel's rows: the last splits, the finish last

struct SplitGap {
    std::string event;
    double time = 0;             // play-clock seconds
    std::optional<double> gap;   // this time minus the other run's, none when it has no such split
};

std::vector<std::optional<std::size_t>> match_splits(const std::vector<engine::GhostMark>& run,
                                                     const std::vector<engine::GhostMark>& other);
// `other` may be null (no ghost): every gap is then none.
std::vector<SplitGap> split_gaps(const std::vector<engine::GhostMark>& run, const engine::GhostTrack* other);
// Over a run's splits from the start of the play: a stretch the best ran between the same two
// events counts at the faster of the two, any other at the run's own time.
double best_possible(const std::vector<engine::GhostMark>& run, const std::vector<engine::GhostMark>& best);
std::string gap_text(double gap);
std::string split_clock(double seconds);

class SplitBoard {
public:
    // `replay`: a replay knows no ghost and no best; its splits show without gaps.
    void after_frame(engine::Engine& e, const std::string& data_dir, bool replay = false);
    // The gap under the timer: a split of `run` past those seen so far shows its gap to the
    // same split of `ghost` until `now` (game seconds) is kSplitGapSeconds on.
    void show_gaps(engine::Engine& e, const std::vector<engine::GhostMark>& run, const engine::GhostTrack* ghost,
                   double now);
    // The end panel's table of `run` against `best` (null: the level has no best yet).
    void fill_table(engine::Engine& e, const std::vector<engine::GhostMark>& run, const engine::GhostTrack* best);
    nlohmann::ordered_json report() const;
    // A new play: nothing seen, the gap and the table hidden.
    void restart(engine::Engine& e);
    void reset() { *this = SplitBoard{}; }

private:
    const void* play_ = nullptr;  // the level controller of the play; compared only
    bool clock_started_ = false;
    bool table_filled_ = false;
    std::size_t seen_ = 0;
    double gap_until_ = -1;
    std::optional<engine::GhostTrack> best_;  // the level's best as the play started
};

SplitBoard& split_board();

}  // namespace skyrun
