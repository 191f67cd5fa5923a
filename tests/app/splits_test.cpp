// Split times: each split of a play against the same event of a known track, the best
// possible time from two runs, the gap under the timer for about 2 s of stepped frames, the
// end panel's table, and the report's splits of real plays of level 2.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/splits.h"
#include "engine/core/game_object.h"
#include "engine/ui/text.h"

#include "support/engine_fixture.h"
#include "support/process.h"
#include "support/report.h"

namespace splits {
namespace {

using engine::GhostMark;
using nlohmann::json;

engine::GhostTrack Track(std::vector<GhostMark> splits) {
    engine::GhostTrack t;
    t.level = 9;
    t.splits = std::move(splits);
    if (!t.splits.empty()) t.final_time = t.splits.back().t;
    return t;
}

// A delivery level's best: hand-over twice, a goal between.
const engine::GhostTrack kGhost = Track({{10, "ring 1"}, {20, "ring 2"}, {25, "hand-over"}, {30, "Dest1"},
                                         {40, "hand-over"}, {50, "finish"}});

TEST(Splits, EachSplitGetsTheSignedGapToTheSameEventOfTheGhostOrNone) {
    const std::vector<GhostMark> run = {{9.58, "ring 1"},     {21.3, "ring 2"},    {26, "hand-over"},
                                        {31, "Dest2"},         {41.5, "hand-over"}, {42, "ring 3"},
                                        {43, "hand-over"},     {52.25, "finish"}};
    struct Want {
        const char* event;
        std::optional<double> gap;
    };
    const Want want[] = {
        {"ring 1", -0.42},    {"ring 2", 1.3},       {"hand-over", 1.0},
        {"Dest2", std::nullopt},  // an event the ghost never had
        {"hand-over", 1.5},       // the second of its name against the ghost's second
        {"ring 3", std::nullopt}, {"hand-over", std::nullopt},  // more than the ghost has
        {"finish", 2.25},
    };
    const std::vector<skyrun::SplitGap> gaps = skyrun::split_gaps(run, &kGhost);
    ASSERT_EQ(gaps.size(), std::size(want));
    for (size_t i = 0; i < gaps.size(); ++i) {
        EXPECT_EQ(gaps[i].event, want[i].event) << i;
        EXPECT_DOUBLE_EQ(gaps[i].time, run[i].t) << i;
        ASSERT_EQ(gaps[i].gap.has_value(), want[i].gap.has_value()) << i << " " << want[i].event;
        if (want[i].gap) {
            EXPECT_NEAR(*gaps[i].gap, *want[i].gap, 1e-9) << i;
        }
    }
    for (const skyrun::SplitGap& g : skyrun::split_gaps(run, nullptr)) EXPECT_FALSE(g.gap) << "no ghost: " << g.event;
    // A ghost with fewer splits than the run: the rest have none.
    const engine::GhostTrack short_ghost = Track({{10, "ring 1"}});
    const auto few = skyrun::split_gaps(run, &short_ghost);
    EXPECT_TRUE(few[0].gap);
    for (size_t i = 1; i < few.size(); ++i) EXPECT_FALSE(few[i].gap) << few[i].event;
}

TEST(Splits, AGapReadsInHundredthsWithItsSignAlwaysShown) {
    const std::pair<double, const char*> cases[] = {
        {-0.42, "-0.42"}, {1.3, "+1.30"}, {0, "+0.00"}, {-0.004, "+0.00"}, {0.006, "+0.01"},
        {-0.006, "-0.01"}, {61.234, "+61.23"}, {-12.3, "-12.30"},
    };
    for (const auto& [gap, text] : cases) EXPECT_EQ(skyrun::gap_text(gap), text) << gap;
    EXPECT_EQ(skyrun::split_clock(62.41), "1:02.41");
    EXPECT_EQ(skyrun::split_clock(0), "0:00.00");
    EXPECT_EQ(skyrun::split_clock(59.999), "1:00.00");
    EXPECT_EQ(skyrun::split_clock(605.5), "10:05.50");
}

TEST(Splits, TheBestPossibleTimeTakesTheFasterOfEachStretchTheTwoRunsShare) {
    // Stretches: run 10, 12, 8 (30); best 11, 10, 9 (30): the faster of each, 10 + 10 + 8.
    const std::vector<GhostMark> run = {{10, "ring 1"}, {22, "ring 2"}, {30, "finish"}};
    const std::vector<GhostMark> best = {{11, "ring 1"}, {21, "ring 2"}, {30, "finish"}};
    EXPECT_NEAR(skyrun::best_possible(run, best), 28, 1e-9);
    EXPECT_NEAR(skyrun::best_possible(best, run), 28, 1e-9) << "either way round";
    EXPECT_NEAR(skyrun::best_possible(run, run), 30, 1e-9) << "a run against itself is its own time";
    // The best missed ring 2: its stretch ring 1 -> finish is neither of the run's two, so
    // only the first stretch compares.
    const std::vector<GhostMark> missed = {{11, "ring 1"}, {15, "finish"}};
    EXPECT_NEAR(skyrun::best_possible(run, missed), 30, 1e-9);
    const std::vector<GhostMark> quick_start = {{4, "ring 1"}, {15, "finish"}};
    EXPECT_NEAR(skyrun::best_possible(run, quick_start), 24, 1e-9);
    EXPECT_NEAR(skyrun::best_possible(run, {}), 30, 1e-9) << "no best: the run's own time";
}

// The HUD's gap and the end panel's table, as the gameplay scene names them: three blocks of
// a header row and three rows, each row an event, a time and a gap.
std::string Panels() {
    json blocks = json::array();
    for (int b = 1; b <= 3; ++b) {
        json rows = json::array();
        for (int r = 0; r <= 3; ++r) {
            json cells = json::array();
            for (const char* cell : {"Event", "Time", "Gap"})
                cells.push_back({{"name", cell}, {"components", {{{"type", "Text"}}}}});
            rows.push_back({{"name", "Row" + std::to_string(r)}, {"children", cells}});
        }
        blocks.push_back({{"name", "Block" + std::to_string(b)}, {"children", rows}});
    }
    blocks.push_back({{"name", "BestPossible"}, {"components", {{{"type", "Text"}}}}});
    const json table = {{"name", "SplitTable"}, {"active", false}, {"children", blocks}};
    const json gap = {{"name", "SplitGap"}, {"active", false},
                      {"children", {{{"name", "Label"}, {"components", {{{"type", "Text"}}}}}}}};
    const json canvas = {
        {"name", "Canvas"},
        {"components", {{{"type", "Canvas"}}}},
        {"children",
         {{{"name", "pnGamePlay"}, {"children", {gap}}},
          {{"name", "pnLevelComplete"}, {"children", {{{"name", "Card"}, {"children", {table}}}}}}}}};
    return json{{"objects", {canvas}}}.dump();
}

class SplitPanelsTest : public skyrun_test::EngineTest {
protected:
    void SetUp() override {
        add_scene_json("Panels", Panels());
        load("Panels");
    }
    // One frame of play, then the board's look at the splits so far.
    void Frame(const std::vector<GhostMark>& run, const engine::GhostTrack* ghost = &kGhost) {
        frame();
        board.show_gaps(eng(), run, ghost, eng().time().now);
    }
    bool GapShown() { return active("Canvas/pnGamePlay/SplitGap"); }
    engine::Text& Gap() { return *obj("Canvas/pnGamePlay/SplitGap/Label").get_component<engine::Text>(); }

    skyrun::SplitBoard board;
};

TEST_F(SplitPanelsTest, AGapShowsUnderTheTimerForAboutTwoSecondsGreenWhenAheadRedWhenBehind) {
    std::vector<GhostMark> run;
    for (int i = 0; i < 30; ++i) Frame(run);
    EXPECT_FALSE(GapShown()) << "no split yet";

    run.push_back({9.58, "ring 1"});
    Frame(run);
    ASSERT_TRUE(GapShown());
    EXPECT_EQ(Gap().text, "-0.42");
    EXPECT_GT(Gap().color.y, 0.8f);
    EXPECT_LT(Gap().color.x, 0.6f) << "green when ahead";
    int shown = 1;
    while (GapShown() && shown < 600) {
        Frame(run);
        shown += GapShown() ? 1 : 0;
    }
    EXPECT_NEAR(shown, 120, 1) << "about 2 s of 60 frames a second";

    run.push_back({21.3, "ring 2"});
    Frame(run);
    ASSERT_TRUE(GapShown());
    EXPECT_EQ(Gap().text, "+1.30");
    EXPECT_GT(Gap().color.x, 0.8f);
    EXPECT_LT(Gap().color.y, 0.6f) << "red when behind";
    for (int i = 0; i < 60; ++i) Frame(run);
    EXPECT_TRUE(GapShown()) << "1 s on";

    // A split the ghost never made puts the last gap away at once.
    run.push_back({31, "Dest2"});
    Frame(run);
    EXPECT_FALSE(GapShown());
    for (int i = 0; i < 30; ++i) Frame(run);
    EXPECT_FALSE(GapShown());

    // No ghost: nothing, at any split.
    run.push_back({26, "hand-over"});
    Frame(run, nullptr);
    EXPECT_FALSE(GapShown());
}

TEST_F(SplitPanelsTest, TheGapWaitsOnThePausedClock) {
    std::vector<GhostMark> run = {{10.5, "ring 1"}};
    Frame(run);
    ASSERT_TRUE(GapShown());
    EXPECT_EQ(Gap().text, "+0.50");
    eng().set_time_scale(0);  // the pause panel
    for (int i = 0; i < 600; ++i) Frame(run);
    EXPECT_TRUE(GapShown()) << "10 s of paused frames are no play time";
    eng().set_time_scale(1);
    for (int i = 0; i < 125; ++i) Frame(run);
    EXPECT_FALSE(GapShown());
}

TEST_F(SplitPanelsTest, TheEndPanelListsTheLastNineSplitsAgainstTheBestAndTheBestPossibleTime) {
    // One block's rows as "event time gap" lines, header first; an empty row reads "".
    auto block = [&](int b) {
        std::vector<std::string> out;
        for (int r = 0; r <= 3; ++r) {
            const std::string row = "Canvas/pnLevelComplete/Card/SplitTable/Block" + std::to_string(b) + "/Row" +
                                    std::to_string(r) + "/";
            std::string line = label(row + "Event") + " " + label(row + "Time") + " " + label(row + "Gap");
            out.push_back(line == "  " ? "" : line);
        }
        return out;
    };
    using Rows = std::vector<std::string>;
    // Eleven splits: the first two fall off, three blocks of three, the finish last.
    std::vector<GhostMark> run, best;
    for (int i = 1; i <= 10; ++i) {
        run.push_back({i * 10.0, "ring " + std::to_string(i)});
        best.push_back({i * 10.0 + (i == 4 ? -1.0 : 0.5), "ring " + std::to_string(i)});
    }
    run.push_back({104, "finish"});
    best.push_back({106, "finish"});
    const engine::GhostTrack best_track = Track(best);
    board.fill_table(eng(), run, &best_track);
    EXPECT_TRUE(active("Canvas/pnLevelComplete/Card/SplitTable"));
    EXPECT_EQ(block(1), (Rows{"Split Time To best", "ring 3 0:30.00 -0.50", "ring 4 0:40.00 +1.00",
                              "ring 5 0:50.00 -0.50"}));
    EXPECT_EQ(block(3), (Rows{"Split Time To best", "ring 9 1:30.00 -0.50", "ring 10 1:40.00 -0.50",
                              "finish 1:44.00 -2.00"}));
    // The run's stretches are 10 s each and 4 s into the finish; the best's only faster one
    // is the 8.5 s into ring 4: 104 - 1.5.
    EXPECT_EQ(label("Canvas/pnLevelComplete/Card/SplitTable/BestPossible"), "Best possible 1:42.50");

    // Five splits and no best yet: blocks of two, the rows left over empty, no gaps, no best
    // possible time.
    const std::vector<GhostMark> few(run.end() - 5, run.end());
    board.fill_table(eng(), few, nullptr);
    EXPECT_EQ(block(1), (Rows{"Split Time To best", "ring 7 1:10.00 ", "ring 8 1:20.00 ", ""}));
    EXPECT_EQ(block(3), (Rows{"Split Time To best", "finish 1:44.00 ", "", ""}));
    EXPECT_EQ(obj("Canvas/pnLevelComplete/Card/SplitTable/BestPossible").get_component<engine::Text>()->text, "");
    // Two: the third block stays empty, header and all.
    board.fill_table(eng(), {run.end() - 2, run.end()}, nullptr);
    EXPECT_EQ(block(2), (Rows{"Split Time To best", "finish 1:44.00 ", "", ""}));
    EXPECT_EQ(block(3), (Rows{"", "", "", ""}));
}

// Level 2 by the autopilot: the first play sets the best, the second flies the same play
// against its ghost.
std::vector<std::string> Level2(const std::string& data, double seconds) {
    return {SKYRUN_BINARY, "--headless", "--offline", "--level", "2", "--autopilot", "--seconds",
            std::to_string(seconds), "--data-dir", data, "--scenes", SKYRUN_SCENES_DIR, "--report", "-"};
}

TEST(SplitsReport, TheSecondAutopilotPlayOfLevel2MatchesItsBestAtEverySplit) {
    skyrun_test::TempDir dir("splits-report");
    const std::string data = dir.path + "/data";
    // No ghost at all for the first (a new player's default is the autopilot's).
    auto bare = Level2(data, 300);
    bare.insert(bare.end(), {"--ghost", "off"});
    const auto first = skyrun_test::RunAndReadReport(bare);
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_TRUE(first.report["bests"].contains("2")) << first.report.dump();
    const json& none = first.report["splits"];
    ASSERT_GE(none.size(), 2u);
    for (const json& s : none) EXPECT_TRUE(s["gap"].is_null()) << "no best, no ghost: " << s.dump();
    EXPECT_EQ(none[0]["event"], "ring 1");
    EXPECT_EQ(none.back()["event"], "finish");
    EXPECT_NEAR(none.back()["time"].get<double>(), first.report["bests"]["2"]["time"].get<double>(), 0.0015);

    auto args = Level2(data, 300);
    args.insert(args.end(), {"--record", dir.path + "/second.run"});
    const auto second = skyrun_test::RunAndReadReport(args);
    ASSERT_EQ(second.status, 0) << second.err;
    ASSERT_EQ(second.report["ghost"]["source"], "best");
    const json& splits = second.report["splits"];
    ASSERT_EQ(splits.size(), none.size());
    for (size_t i = 0; i < splits.size(); ++i) {
        EXPECT_EQ(splits[i]["event"], none[i]["event"]);
        ASSERT_TRUE(splits[i]["gap"].is_number()) << splits[i].dump();
        EXPECT_LE(std::abs(splits[i]["gap"].get<double>()), 0.002) << splits[i].dump();
    }
    // The end panel as the run left it.
    const json& texts = second.report["texts"];
    const std::string table = "Canvas/pnLevelComplete/Card/SplitTable/";
    ASSERT_TRUE(texts.contains(table + "Block1/Row1/Event")) << texts.dump();
    EXPECT_EQ(texts[table + "Block1/Row0/Gap"], "To best");
    EXPECT_EQ(texts[table + "Block1/Row1/Event"], "ring 1");
    EXPECT_EQ(texts[table + "Block1/Row1/Gap"], "+0.00");
    EXPECT_EQ(texts[table + "BestPossible"], "Best possible " + skyrun::split_clock(none.back()["time"].get<double>()));

    // Its replay knows no ghost and no best: the same splits, no gaps.
    const auto replay = skyrun_test::RunAndReadReport({SKYRUN_BINARY, "--headless", "--replay", dir.path + "/second.run",
                                                       "--scenes", SKYRUN_SCENES_DIR, "--report", "-"});
    ASSERT_EQ(replay.status, 0) << replay.err;
    ASSERT_EQ(replay.report["splits"].size(), splits.size());
    for (size_t i = 0; i < splits.size(); ++i) {
        EXPECT_EQ(replay.report["splits"][i]["event"], splits[i]["event"]);
        EXPECT_EQ(replay.report["splits"][i]["time"], splits[i]["time"]);
        EXPECT_TRUE(replay.report["splits"][i]["gap"].is_null());
    }
    EXPECT_EQ(replay.report["texts"][table + "Block1/Row1/Event"], "ring 1");
    EXPECT_FALSE(replay.report["texts"].contains(table + "Block1/Row1/Gap"));
    EXPECT_FALSE(replay.report["texts"].contains(table + "BestPossible"));

    // Stopped a moment after ring 1: its gap is under the timer, headless as in the window.
    const double ring1 = none[0]["time"].get<double>();
    const auto early = skyrun_test::RunAndReadReport(Level2(data, ring1 + 2.4));
    ASSERT_EQ(early.status, 0) << early.err;
    const double clock = early.report["ghost"]["time"].get<double>();
    ASSERT_GT(clock, ring1 + 0.1) << "the briefing closes within the first seconds";
    ASSERT_LT(clock, ring1 + 1.9);
    EXPECT_EQ(early.report["texts"].value("Canvas/pnGamePlay/SplitGap/Label", ""), "+0.00") << early.report["texts"].dump();
}

}  // namespace
}  // namespace splits
