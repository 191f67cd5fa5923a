// A level's best time and its best run agree whatever happens between them: the start-up
// check puts a finished run in place or sets a disagreeing one aside, a game killed at any
// moment of a new best leaves them agreeing, and two copies starting together on a new
// store both keep their bests.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/best_runs.h"
#include "app/options.h"
#include "app/runner.h"
#include "engine/core/log.h"
#include "engine/core/recording.h"
#include "engine/platform/notices.h"
#include "engine/platform/prefs.h"
#include "progress/BestTimes.h"
#include "support/process.h"
#include "support/report.h"
#include "support/sql.h"

namespace best_run_agreement {
namespace {

namespace fs = std::filesystem;
using engine::BestTime;
using engine::SqlitePrefStore;

// A run of `frames` frames, some with input, named as a best run of `level` says.
engine::Recording MakeRun(const std::string& stopped_by, int frames = 50) {
    engine::Recording r;
    r.game_version = "test";
    r.start_scene = "GamePlay";
    for (int i = 0; i < frames; ++i) {
        engine::RecordedFrame f{1.0 / 60, {}, {}};
        if (i % 7 == 0) f.events.push_back({engine::InputEventKind::Axis, "Vertical", "", std::nullopt, {0.5f}});
        // Checked every 10 frames and at the end, as every run the game keeps is.
        if (i % 10 == 9 || i == frames - 1) f.poses = static_cast<std::uint32_t>(i);
        r.frames.push_back(std::move(f));
    }
    r.stopped_by = stopped_by;
    return r;
}

void WriteRun(const std::string& path, const engine::Recording& r) {
    fs::create_directories(fs::path(path).parent_path());
    std::string err;
    ASSERT_TRUE(engine::write_recording(path, r, err)) << err;
}

std::string StoppedBy(const std::string& path) {
    engine::Recording r;
    std::string err;
    if (!engine::read_recording(path, r, err)) return "(unreadable: " + err + ")";
    return r.stopped_by;
}

std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        out.push_back(it->path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}


// ---- the start-up check, case by case ----

const BestTime kBest{41.5, 30};
const BestTime kSlower{52.25, 30};
const BestTime kQuicker{39.0, 10};

struct CheckCase {
    const char* name;
    std::optional<BestTime> stored;   // the store's best of level 3
    std::optional<std::string> run;   // what level_03.skyrun-run holds ("" : garbage bytes)
    std::optional<std::string> fresh; // what level_03.skyrun-run.new holds ("" : an empty file)
    // After the check: the run file's stopped_by (nullopt: none), and the set-aside files.
    std::optional<std::string> want_run;
    std::vector<std::string> want_aside;
    const char* want_log;  // part of a log line, or ""
};

std::string L(const BestTime& b) { return skyrun::best_run_label(3, b); }

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

const CheckCase kChecks[] = {
    {"TheBestsRunIsKept", kBest, L(kBest), std::nullopt, L(kBest), {}, ""},
    {"AnOldSlowerRunIsSetAside", kBest, L(kSlower), std::nullopt, std::nullopt,
     {"level_03.skyrun-run.set-aside-1"}, "is not level 3's best run"},
    {"AFinishedNewRunOfTheStoredBestTakesThePlace", kBest, L(kSlower), L(kBest), L(kBest), {},
     "it is now its best run"},
    {"ANewRunWhoseBestWasNeverStoredIsSetAside", kBest, L(kBest), L(kQuicker), L(kBest),
     {"level_03.skyrun-run.new.set-aside-1"}, "is not level 3's best run"},
    {"AnEmptyNewRunIsRemoved", kBest, L(kBest), std::string(), L(kBest), {}, "removed the unfinished"},
    {"ARunOfALevelWithNoBestIsSetAside", std::nullopt, L(kBest), std::nullopt, std::nullopt,
     {"level_03.skyrun-run.set-aside-1"}, "no best for the level"},
    {"ADamagedRunIsSetAside", kBest, std::string(), std::nullopt, std::nullopt,
     {"level_03.skyrun-run.set-aside-1"}, "is not level 3's best run"},
    {"ARunFromBeforeRunsNamedTheirTimeIsKept", kBest, std::string("best of level 3"), std::nullopt,
     std::string("best of level 3"), {}, ""},
};

class BestRunCheck : public testing::TestWithParam<CheckCase> {
protected:
    void SetUp() override { engine::debug_log().clear(); }
    skyrun_test::TempDir dir_{"best-run-check"};
};

TEST_P(BestRunCheck, LeavesOnlyTheStoredBestsRunInPlace) {
    const CheckCase& c = GetParam();
    const std::string data = dir_.path;
    const std::string run = skyrun::best_run_file(data, 3);
    {
        SqlitePrefStore s(data + "/prefs.sqlite3");
        if (c.stored) {
            ASSERT_TRUE(s.set_best(3, *c.stored));
        }
        ASSERT_TRUE(s.set_best(5, {70, 1}));
    }
    auto put = [&](const std::string& path, const std::string& what) {
        if (what.empty()) {
            fs::create_directories(fs::path(path).parent_path());
            skyrun_test::write_text(path, path.ends_with(".new") ? "" : "SKYRUNRP\x02 not a run");
        } else {
            WriteRun(path, MakeRun(what));
        }
    };
    if (c.run) put(run, *c.run);
    if (c.fresh) put(run + ".new", *c.fresh);
    // Another level's run, in agreement, is never touched.
    WriteRun(skyrun::best_run_file(data, 5), MakeRun(skyrun::best_run_label(5, {70, 1})));
    const std::string other = skyrun_test::read_text(skyrun::best_run_file(data, 5));

    SqlitePrefStore store(data + "/prefs.sqlite3");
    skyrun::check_best_runs(data, store);

    if (c.want_run) {
        EXPECT_EQ(StoppedBy(run), *c.want_run);
    } else {
        EXPECT_FALSE(fs::exists(run));
    }
    std::vector<std::string> want = {"level_05.skyrun-run"};
    if (c.want_run) want.push_back("level_03.skyrun-run");
    for (const auto& a : c.want_aside) want.push_back(a);
    std::sort(want.begin(), want.end());
    EXPECT_EQ(FilesIn(fs::path(data) / "best_runs"), want);
    EXPECT_EQ(skyrun_test::read_text(skyrun::best_run_file(data, 5)), other);
    if (*c.want_log) {
        bool seen = false;
        for (const auto& e : engine::debug_log().entries()) seen = seen || e.text.find(c.want_log) != std::string::npos;
        EXPECT_TRUE(seen) << "no log line with: " << c.want_log;
    }
    // What was set aside is the very file, kept whole.
    for (const auto& a : c.want_aside) EXPECT_TRUE(fs::is_regular_file(fs::path(data) / "best_runs" / a));
}

INSTANTIATE_TEST_SUITE_P(Cases, BestRunCheck, testing::ValuesIn(kChecks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BestRunCheckStore, BestTimesThatCannotBeReadLeaveEveryRunAlone) {
    skyrun_test::TempDir dir("best-run-check-view");
    const std::string data = dir.path;
    {
        SqlitePrefStore s(data + "/prefs.sqlite3");
        s.set_int("level", 2);
        s.flush();
    }
    // Someone else's "bests": the store cannot read the times, so it cannot judge the runs.
    skyrun_test::ExecSql(data + "/prefs.sqlite3", "DROP TABLE bests; CREATE VIEW bests AS SELECT 1 AS level");
    const std::string run = skyrun::best_run_file(data, 3);
    WriteRun(run, MakeRun(L(kBest)));
    SqlitePrefStore store(data + "/prefs.sqlite3");
    ASSERT_FALSE(store.bests_from_storage());
    skyrun::check_best_runs(data, store);
    EXPECT_EQ(StoppedBy(run), L(kBest));
}

// ---- killed at random moments of new bests ----

// How many kills: CI's default shows the fault in a few seconds; SKYRUN_KILL_ROUNDS=500
// (or more) runs the long proof by hand.
int KillRounds() {
    const char* v = std::getenv("SKYRUN_KILL_ROUNDS");
    const int n = v ? std::atoi(v) : 0;
    return n > 0 ? n : 60;
}

skyrun::Options DataDirOptions(const std::string& data) {
    skyrun::Options o;
    o.data_dir = data;
    return o;
}

// The child: starts as the game does, then sets a new best of level 2 over and over (a
// millisecond quicker each time) and keeps its run, reporting each once it is kept.
[[noreturn]] void SetNewBestsForever(const std::string& data, int report_fd) {
    engine::debug_log().set_capture(false);
    if (skyrun::open_device_store(DataDirOptions(data)) != 0) _exit(4);
    const std::optional<BestTime> old = engine::prefs().best(2);
    int n = old ? old->points : 0;
    for (;;) {
        ++n;
        BestTimes::offer(2, 500.0 - n * 0.001, n);
        if (BestTimes::take_new_best() != 2) _exit(5);
        // Runs of different lengths: the kills land in writes of every size.
        if (!skyrun::keep_run_and_best(data, 2, MakeRun("", 200 + (n * 37) % 3000))) _exit(6);
        if (write(report_fd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) _exit(3);
    }
}

TEST(BestRunKills, AfterEveryKillTheStoredBestAndTheBestRunAgreeAndTheGameStarts) {
    skyrun_test::TempDir dir("best-run-kills");
    const std::string data = dir.path + "/data";
    const std::string run = skyrun::best_run_file(data, 2);
    const int rounds = KillRounds();
    fs::create_directories(data);  // as the game makes it, so every round has a store file
    int kept = 0, promoted = 0, set_aside = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::optional<int> last =
            skyrun_test::kill_writer_mid_write(round, [&](int fd) { SetNewBestsForever(data, fd); });
        ASSERT_TRUE(last.has_value());

        engine::debug_log().clear();
        SqlitePrefStore store(data + "/prefs.sqlite3");
        ASSERT_TRUE(store.persistent());
        skyrun::check_best_runs(data, store);
        for (const auto& e : engine::debug_log().entries()) {
            promoted += e.text.find("it is now its best run") != std::string::npos;
            set_aside += e.text.find("set aside as") != std::string::npos;
        }
        for (const auto& f : FilesIn(fs::path(data) / "best_runs")) ASSERT_FALSE(f.ends_with(".new")) << f;
        const std::optional<BestTime> best = store.best(2);
        if (!best) {
            ASSERT_EQ(*last, 0) << "a kept best is gone";
            ASSERT_FALSE(fs::exists(run));
            continue;
        }
        ASSERT_GE(best->points, *last) << "a best the game had kept is gone";
        ASSERT_TRUE(fs::exists(run)) << "the best of " << best->seconds << " s has no run";
        ASSERT_EQ(StoppedBy(run), skyrun::best_run_label(2, *best));
        kept = best->points;
    }
    EXPECT_GT(kept, 0) << "no best was ever kept: the kills came too early to show anything";
    std::cerr << "[          ] " << rounds << " kills; " << kept << " bests kept; " << promoted
              << " finished runs put in place, " << set_aside << " runs set aside" << std::endl;

    // And the game itself starts on what the kills left, with no .new anywhere.
    const auto r = skyrun_test::RunAndReadReport({SKYRUN_BINARY, "--headless", "--data-dir", data, "--scenes",
                                                  SKYRUN_SCENES_DIR, "--seconds", "0.2", "--report", "-"});
    ASSERT_EQ(r.status, 0) << r.err;
    SqlitePrefStore store(data + "/prefs.sqlite3");
    const std::optional<BestTime> best = store.best(2);
    ASSERT_TRUE(best);
    EXPECT_EQ(r.report["bests"]["2"]["points"], best->points);
    EXPECT_EQ(StoppedBy(run), skyrun::best_run_label(2, *best));
    for (const auto& f : FilesIn(fs::path(data) / "best_runs")) EXPECT_FALSE(f.ends_with(".new")) << f;
}

// ---- two copies of the game starting together on a new store ----

// Forks `copies` children that wait on one pipe, so they start at the same moment, each
// running `body(i)`; the exit statuses, in order.
std::vector<int> StartTogether(int copies, const std::function<int(int)>& body) {
    int gate[2];
    if (pipe(gate) != 0) return {};
    std::vector<pid_t> pids;
    for (int i = 0; i < copies; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            close(gate[1]);
            char c;
            if (read(gate[0], &c, 1) != 1) _exit(90);
            _exit(body(i));
        }
        pids.push_back(pid);
    }
    close(gate[0]);
    const std::string go(static_cast<size_t>(copies), 'g');
    if (write(gate[1], go.data(), go.size()) != static_cast<ssize_t>(go.size())) ADD_FAILURE() << "gate";
    close(gate[1]);
    std::vector<int> out;
    for (pid_t pid : pids) {
        int status = 0;
        waitpid(pid, &status, 0);
        out.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }
    return out;
}

// One copy: opens the store as the game starts, sets a best of its own level, keeps its run,
// saves its progress. 0 when everything landed with no notice; else what went wrong.
int OneCopy(const std::string& data, int i) {
    engine::debug_log().set_capture(false);
    engine::notices().clear();
    if (skyrun::open_device_store(DataDirOptions(data)) != 0) return 10;
    const int level = 4 + i;
    BestTimes::offer(level, 30.0 + i, 7);
    if (BestTimes::take_new_best() != level) return 11;
    if (!skyrun::keep_run_and_best(data, level, MakeRun(""))) return 12;
    engine::prefs().set_int("copy" + std::to_string(i), 1);
    engine::prefs().flush();
    for (const auto& t : engine::notices().texts()) std::fprintf(stderr, "copy %d: notice %s\n", i, t.c_str());
    if (!engine::notices().texts().empty()) return 13;
    engine::set_prefs(nullptr);  // closes the store as the game does at exit
    return 0;
}

TEST(TwoCopies, StartedTogetherOnANewStoreBothKeepTheirBestsEveryTime) {
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        skyrun_test::TempDir dir("two-copies");
        const std::string data = dir.path + "/data";
        const std::vector<int> status = StartTogether(2, [&](int i) { return OneCopy(data, i); });
        ASSERT_EQ(status, (std::vector<int>{0, 0})) << "10: refused, 11: no new best, 12: run not kept, 13: a notice";
        SqlitePrefStore store(data + "/prefs.sqlite3");
        EXPECT_EQ(store.best(4), (BestTime{30.0, 7}));
        EXPECT_EQ(store.best(5), (BestTime{31.0, 7}));
        EXPECT_EQ(StoppedBy(skyrun::best_run_file(data, 4)), skyrun::best_run_label(4, {30.0, 7}));
        EXPECT_EQ(StoppedBy(skyrun::best_run_file(data, 5)), skyrun::best_run_label(5, {31.0, 7}));
    }
}

}  // namespace
}  // namespace best_run_agreement
