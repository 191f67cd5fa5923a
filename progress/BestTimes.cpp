#include "progress/BestTimes.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "progress/CourseBests.h"

double BestTimes::kept_seconds(double seconds) {
    // Down, never up: a best reads as the same whole seconds as the panel's Time figure.
    // The nudge keeps a time written in whole milliseconds (69.999) from losing one to the
    // binary fraction; the check after it keeps the cut from ever going up.
    double kept = std::floor(seconds * 1000.0 + 1e-6) / 1000.0;
    if (kept > seconds) kept -= 0.001;
    return kept;
}

bool BestTimes::beats(const engine::BestTime& play, const engine::BestTime& best) {
    if (play.seconds != best.seconds) return play.seconds < best.seconds;
    return play.points > best.points;
}

std::optional<engine::BestTime> BestTimes::of(int level) { return engine::prefs().best(level); }

namespace {
int g_new_best_level = 0;  // the last new best's level, until the run that set it is kept
}

int BestTimes::take_new_best() {
    const int level = g_new_best_level;
    g_new_best_level = 0;
    return level;
}

BestTimes::Offered BestTimes::offer(int level, double seconds, int points) {
    const engine::BestTime play{kept_seconds(seconds), points};
    Offered out;
    out.best = of(level);
    if (!engine::PrefStore::plausible_best(level, play)) {
        // A broken clock or level number, never a play: it must not stand as anyone's best.
        engine::log_error("best times: best time refused for level " + std::to_string(level) + ": " +
                          std::to_string(seconds) + " s is not a time a play can take");
        return out;
    }
    if (out.best && !beats(play, *out.best)) return out;
    // The store logs why when it cannot write it; it still holds it for this run, and the
    // panel shows it. A time no play can take is refused outright and changes nothing.
    out.kept = engine::prefs().set_best(level, play);
    if (of(level) == play) {
        out.best = play;
        out.newBest = true;
        g_new_best_level = level;
    }
    return out;
}

void BestTimes::clear_all() { engine::prefs().delete_bests(); }

nlohmann::ordered_json bests_report() {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& [level, best] : engine::prefs().bests())
        out[std::to_string(level)] = {{"time", best.seconds}, {"points", best.points}};
    // A course under "course:<hash>", after the levels.
    for (const auto& [hash, e] : CourseBests::All())
        if (e.best) out[CourseBests::Key(hash)] = {{"time", e.best->seconds}, {"points", e.best->points}};
    return out;
}
