/*
 * Pairs the timed events of the current play with those of another run and turns the differences
 * into on-screen text and report rows. Once a frame the board reads the play's track from
 * ghost_run(), starts over when a new play begins, and passes the splits on to the gap box and, at
 * the finish, to the table. Two different runs serve as the yardstick: the gap box and the report
 * use the ghost being shown, the table uses the best track read from disk as the play began. The
 * pairing and formatting functions hold no state; what lasts between frames is in the single
 * board.
 */
#include "app/splits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "app/best_runs.h"
#include "app/ghost.h"
#include "app/runner.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/ui/text.h"
#include "progress/GameManager.h"

namespace skyrun {

namespace {

constexpr const char* kGapBox = "Canvas/pnGamePlay/SplitGap";
constexpr const char* kGapLabel = "Canvas/pnGamePlay/SplitGap/Label";
constexpr const char* kTable = "Canvas/pnLevelComplete/Card/SplitTable";
constexpr int kTableBlocks = 3;  // side by side, each with the rows below the one before
// Nine rows over three blocks give three each. The row count has to stay a multiple of the block
// count: with ten, fill_table would need four rows in a block and the fourth would not be drawn.
constexpr int kTableBlockRows = kSplitTableRows / kTableBlocks;

const engine::vec4 kAhead{0.4f, 1.0f, 0.45f, 1};
const engine::vec4 kBehind{1.0f, 0.4f, 0.35f, 1};
const engine::vec4 kEven{1, 1, 1, 1};

// Rounding to whole hundredths comes before any sign, colour or minute is taken, so all of them
// agree with the digits shown.
long long hundredths(double seconds) { return std::llround(seconds * 100); }

// A scene without the object is passed over quietly, as in the text helpers below.
void set_shown(engine::Engine& e, const std::string& path, bool shown) {
    if (engine::GameObject* o = e.find_object(path)) o->set_active(shown);
}

engine::Text* text_at(engine::Engine& e, const std::string& path) {
    engine::GameObject* o = e.find_object(path);
    return o ? o->get_component<engine::Text>() : nullptr;
}

void set_text(engine::Engine& e, const std::string& path, const std::string& s) {
    if (engine::Text* t = text_at(e, path)) t->text = s;
}

}  // namespace

std::vector<std::optional<std::size_t>> match_splits(const std::vector<engine::GhostMark>& run,
                                                     const std::vector<engine::GhostMark>& other) {
    // The k-th split of a name in one run is the k-th of that name in the other ("hand-over"
    // comes more than once on a delivery level).
    std::map<std::string, std::vector<std::size_t>> of_name;
    for (std::size_t j = 0; j < other.size(); ++j) of_name[other[j].name].push_back(j);
    std::map<std::string, std::size_t> seen;
    std::vector<std::optional<std::size_t>> out;
    out.reserve(run.size());
    for (const engine::GhostMark& m : run) {
        // k is how many splits of this name came earlier in the run. With run ring, hand-over,
        // hand-over and other hand-over, ring, the results are 1, 0 and none.
        const std::size_t k = seen[m.name]++;
        auto it = of_name.find(m.name);
        if (it != of_name.end() && k < it->second.size())
            out.push_back(it->second[k]);
        else
            out.push_back(std::nullopt);
    }
    return out;
}

std::vector<SplitGap> split_gaps(const std::vector<engine::GhostMark>& run, const engine::GhostTrack* other) {
    std::vector<SplitGap> out;
    // Without another run the list is still as long as the run, all none, so match[i] is valid and
    // other is never dereferenced.
    const auto match = other ? match_splits(run, other->splits) : std::vector<std::optional<std::size_t>>(run.size());
    for (std::size_t i = 0; i < run.size(); ++i) {
        SplitGap g{run[i].name, run[i].t, std::nullopt};
        if (match[i]) g.gap = run[i].t - other->splits[*match[i]].t;
        out.push_back(std::move(g));
    }
    return out;
}

// Splits at 10, 25, 40 against a best of 12, 22, 41 give stretches of 10 (not 12), 10 (not 15) and
// 15 (not 19), so 35.
double best_possible(const std::vector<engine::GhostMark>& run, const std::vector<engine::GhostMark>& best) {
    const auto match = match_splits(run, best);
    double sum = 0;
    for (std::size_t i = 0; i < run.size(); ++i) {
        const double from = i == 0 ? 0.0 : run[i - 1].t;
        double stretch = run[i].t - from;
        // The same stretch: the best's split of this event follows its split of the last one
        // (or is its first, from the start).
        if (match[i]) {
            const std::size_t j = *match[i];
            // If the best has an extra split in between, or lacks the previous one, its time
            // covers a different stretch and must not be compared.
            const bool same = i == 0 ? j == 0 : (match[i - 1] && *match[i - 1] + 1 == j);
            if (same) stretch = std::min(stretch, best[j].t - (j == 0 ? 0.0 : best[j - 1].t));
        }
        sum += stretch;
    }
    return sum;
}

std::string gap_text(double gap) {
    const long long h = hundredths(gap);
    const long long a = h < 0 ? -h : h;
    char buf[32];
    // The sign is printed apart because -42 / 100 is 0 in integers and would lose it. A gap of
    // -0.004 rounds to 0 and reads "+0.00".
    std::snprintf(buf, sizeof buf, "%c%lld.%02lld", h < 0 ? '-' : '+', a / 100, a % 100);
    return buf;
}

std::string split_clock(double seconds) {
    const long long h = hundredths(std::max(0.0, seconds));
    char buf[32];
    // 62.41 s is 6241 hundredths: 1 minute, 2 seconds, 41. As rounding is already done, 59.996
    // reads "1:00.00" and not "0:60.00".
    std::snprintf(buf, sizeof buf, "%lld:%02lld.%02lld", h / 6000, (h / 100) % 60, h % 100);
    return buf;
}

SplitBoard& split_board() {
    static SplitBoard board;
    return board;
}

// Leaves play_, clock_started_ and best_ alone; after_frame sets those itself around this call.
void SplitBoard::restart(engine::Engine& e) {
    seen_ = 0;
    gap_until_ = -1;
    table_filled_ = false;
    set_shown(e, kGapBox, false);
    set_shown(e, kTable, false);
}

void SplitBoard::after_frame(engine::Engine& e, const std::string& data_dir, bool replay) {
    GameManager* gm = GameManager::instance.get();
    if (!gm) {
        // Forgetting the controller makes the next one count as a new play, even if it is created
        // at the same address.
        play_ = nullptr;
        return;
    }
    const engine::GhostTrack& run = ghost_run().play_track();
    // The ghost's track starts afresh at these same moments.
    const bool clock = gm->PlayClockStarted();
    // A play begins with a new controller and again when its clock goes from stopped to started,
    // so the best is read at both moments.
    if (gm != play_ || (clock && !clock_started_)) {
        play_ = gm;
        restart(e);
        // The best as it stands before this play can replace it; a track of other content or
        // another version is no best of this level (the ghost says so in the log).
        best_.reset();
        engine::GhostTrack t;
        std::string err;
        // A course's track is keyed "course:<hash>" and kept under that hash.
        const bool course = run.level_key.rfind("course:", 0) == 0;
        // Seven is the length of "course:". Without a course or a level number the name stays
        // empty and no best is loaded.
        const std::string file = course ? course_ghost_file(data_dir, run.level_key.substr(7))
                                        : run.level > 0 ? best_ghost_file(data_dir, run.level) : std::string();
        if (!replay && !file.empty() && engine::read_ghost_track(file, t, err) && t.level == run.level &&
            t.level_key == run.level_key && t.game_version == kGameVersion)
            best_ = std::move(t);
    }
    clock_started_ = clock;
    show_gaps(e, run.splits, replay ? nullptr : ghost_run().shown_track(), e.time().now);
    // Completion alone is not enough: the table is filled once, so it waits until the finish split
    // is in the list.
    if (gm->isCompleted && !table_filled_ && !run.splits.empty() && run.splits.back().name == "finish")
        fill_table(e, run.splits, best_ ? &*best_ : nullptr);
}

void SplitBoard::show_gaps(engine::Engine& e, const std::vector<engine::GhostMark>& run,
                           const engine::GhostTrack* ghost, double now) {
    // A shorter list than before belongs to a fresh track, so counting starts again.
    if (run.size() < seen_) seen_ = 0;
    if (run.size() > seen_) {
        const std::vector<SplitGap> gaps = split_gaps(run, ghost);
        seen_ = run.size();
        // Of several in one frame, the last; a split the ghost never made puts the last gap away.
        const SplitGap& last = gaps.back();
        if (!last.gap) {
            gap_until_ = -1;
        } else if (engine::Text* label = text_at(e, kGapLabel)) {
            label->text = gap_text(*last.gap);
            // The colour follows the rounded gap, so a label reading "+0.00" is white.
            const long long h = hundredths(*last.gap);
            label->color = h < 0 ? kAhead : h > 0 ? kBehind : kEven;
            gap_until_ = now + kSplitGapSeconds;
        }
    }
    // The tiny slack absorbs rounding in the summed frame times, which could otherwise keep the
    // box up one frame too long.
    set_shown(e, kGapBox, gap_until_ >= 0 && now + 1e-9 < gap_until_);
    if (gap_until_ >= 0 && now + 1e-9 >= gap_until_) gap_until_ = -1;
}

void SplitBoard::fill_table(engine::Engine& e, const std::vector<engine::GhostMark>& run,
                            const engine::GhostTrack* best) {
    table_filled_ = true;
    const std::vector<SplitGap> all = split_gaps(run, best);
    // With 11 splits the first two are left out. The size is compared first because an unsigned
    // subtraction would wrap.
    const std::size_t from = all.size() > static_cast<std::size_t>(kSplitTableRows) ? all.size() - kSplitTableRows : 0;
    const std::string table = kTable;
    // The rows spread evenly over the blocks, each block's header over its rows (row 0).
    const std::size_t shown = all.size() - from;
    // Rounds up: seven splits make three rows, filling the blocks 3, 3, 1; four make two, filling
    // them 2, 2, 0.
    const std::size_t rows = (shown + kTableBlocks - 1) / kTableBlocks;
    for (int b = 0; b < kTableBlocks; ++b) {
        const std::string block = table + "/Block" + std::to_string(b + 1);
        const std::size_t first = from + static_cast<std::size_t>(b) * rows;
        for (int r = 0; r <= kTableBlockRows; ++r) {
            std::string event, time, gap;
            // For the header row of the first block this can wrap round to a huge value; i is read
            // only when r is above 0.
            const std::size_t i = first + static_cast<std::size_t>(r) - 1;
            // A block that starts past the last split gets no header either.
            if (first < all.size() && r == 0) {
                event = "Split", time = "Time", gap = "To best";
            } else if (r > 0 && static_cast<std::size_t>(r) <= rows && i < all.size()) {
                event = all[i].event;
                time = split_clock(all[i].time);
                if (all[i].gap) gap = gap_text(*all[i].gap);
            }
            const std::string row = block + "/Row" + std::to_string(r);
            // Unused cells are written too, as empty text, so nothing from an earlier play stays
            // in them.
            set_text(e, row + "/Event", event);
            set_text(e, row + "/Time", time);
            set_text(e, row + "/Gap", gap);
        }
    }
    // Summed over the whole run, including splits too early to have a row.
    set_text(e, table + "/BestPossible",
             best && !run.empty() ? "Best possible " + split_clock(best_possible(run, best->splits)) : std::string());
    set_shown(e, table, !run.empty());
}

nlohmann::ordered_json SplitBoard::report() const {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const SplitGap& g : split_gaps(ghost_run().play_track().splits, ghost_run().shown_track())) {
        nlohmann::ordered_json s;
        s["event"] = g.event;
        // To the millisecond, as a best time is kept.
        s["time"] = std::round(g.time * 1000) / 1000;
        // A missing gap is written as null, so each entry has the same keys.
        s["gap"] = g.gap ? nlohmann::ordered_json(std::round(*g.gap * 1000) / 1000) : nlohmann::ordered_json(nullptr);
        out.push_back(std::move(s));
    }
    return out;
}

}  // namespace skyrun
