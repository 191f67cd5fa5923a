// The game on a data folder it cannot write (a full disk, a read-only file system, a
// read-only folder, a folder that cannot be made): it starts, plays with the saved progress
// and a new best in memory, and tells the player; nothing on the disk is lost or torn.
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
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
#include "engine/core/recording.h"
#include "engine/platform/prefs.h"
#include "levels/script_steps.h"
#include "support/process.h"
#include "support/report.h"

namespace unwritable_store {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace level_steps;

// Level 9 delivered by setting each vehicle down in its goal soon after the briefing.
std::string Level9Script() {
    return json{{"steps", json::array({{{"at", 1.5}, {"click", "Canvas/pnMission/Card/btnClose"}},
                                        Place(2.0, L(9, "Car1"), {60, 0.1, 140}),
                                        Place(3.0, L(9, "Car2"), {222, 0.1, 100}),
                                        Place(4.5, L(9, "Truck"), {180, 0.15, 322})})}}
        .dump();
}

const engine::BestTime kOldBest{500.0, 1};

// Progress and a slow best of level 9 with its run, as an earlier play left them.
void Seed(const std::string& data) {
    fs::create_directories(data);
    {
        engine::SqlitePrefStore s(data + "/prefs.sqlite3");
        s.set_int("seeded", 7);
        s.flush();
        s.set_best(9, kOldBest);
    }
    engine::Recording r;
    r.game_version = "test";
    r.frames.push_back({1.0 / 60, {}, 1u});
    r.stopped_by = skyrun::best_run_label(9, kOldBest);
    std::string err;
    fs::create_directories(data + "/best_runs");
    if (!engine::write_recording(skyrun::best_run_file(data, 9), r, err)) ADD_FAILURE() << err;
}

// Fills the disk `folder` is on.
void Fill(const std::string& folder) {
    std::FILE* f = std::fopen((folder + "/filler").c_str(), "wb");
    const std::string block(4096, 'x');
    while (f && std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
    }
    if (f) std::fclose(f);
}

struct Setting {
    std::string data;  // the data folder the game is given
    bool seeded = false;
};

struct Case {
    const char* name;
    bool mount;          // on a small tmpfs of the child's own
    bool unprivileged;   // run the game as nobody
    // Makes the folder what the case needs (in the child), the tmpfs at `root` if mounted.
    std::function<Setting(const std::string& root)> make;
    const char* notice;  // the first notice's start
    bool run_notice;     // the best run could not be kept either
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    {"FullDiskWithAStore", true, false,
     [](const std::string& root) {
         Seed(root + "/data");
         Fill(root);
         return Setting{root + "/data", true};
     },
     "", true},
    {"FullDiskWithNoStoreYet", true, false,
     [](const std::string& root) {
         fs::create_directories(root + "/data");
         Fill(root);
         return Setting{root + "/data", false};
     },
     "Progress could not be saved: ", true},
    {"ReadOnlyFileSystem", true, false,
     [](const std::string& root) {
         Seed(root + "/data");
         if (mount(nullptr, root.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) _exit(77);
         return Setting{root + "/data", true};
     },
     "Progress could not be saved: ", true},
    {"ReadOnlyFolder", false, true,
     [](const std::string& root) {
         Seed(root + "/data");
         fs::permissions(root + "/data", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                             fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
         fs::permissions(root + "/data/best_runs", fs::perms::owner_read | fs::perms::owner_exec |
                                                       fs::perms::others_read | fs::perms::others_exec);
         return Setting{root + "/data", true};
     },
     "Progress could not be saved: ", true},
    {"AFolderThatCannotBeMade", false, true,
     [](const std::string& root) {
         fs::create_directories(root + "/locked");
         fs::permissions(root + "/locked", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                               fs::perms::others_exec);
         return Setting{root + "/locked/data", false};
     },
     "Progress could not be saved: the file could not be opened (", true},
};

class UnwritableDataFolder : public testing::TestWithParam<Case> {
protected:
    skyrun_test::TempDir dir_{"unwritable-store"};
};

// Runs the case in a child (a mount namespace of its own where asked, as nobody where
// asked) and returns what the game printed: its exit status, then its report.
std::optional<std::string> RunCase(const Case& c, const std::string& root, const std::string& script,
                                   const std::string& tmp) {
    return skyrun_test::in_child([&](int fd) {
        if (c.mount && !skyrun_test::mount_small_disk(root, "512k")) _exit(77);
        const Setting s = c.make(root);
        if (c.unprivileged && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(77);
        // A root with the right to write anything shows nothing here.
        if (c.unprivileged && access(fs::path(s.data).parent_path().c_str(), W_OK) == 0 && s.seeded == false &&
            fs::exists(fs::path(s.data).parent_path()))
            _exit(77);
        setenv("TMPDIR", tmp.c_str(), 1);
        const auto r = skyrun_test::run_process(skyrun_test::LevelRunArgs(9, script, 20, s.data, {}, "Level Complete"));
        // What the disk holds after the run: the old best and its run, whole, and no .new.
        std::string disk;
        if (s.seeded) {
            engine::SqlitePrefStore after(s.data + "/prefs.sqlite3");
            const auto best = after.best(9);
            engine::Recording run;
            std::string err;
            disk = "disk " + (best ? skyrun::best_run_label(9, *best) : "no best") + " | " +
                   (engine::read_recording(skyrun::best_run_file(s.data, 9), run, err) ? run.stopped_by : err) +
                   (fs::exists(skyrun::best_run_file(s.data, 9) + ".new") ? " | a .new" : "") + " | " +
                   std::to_string(after.get_int("seeded", -1));
        }
        const std::string out = std::to_string(r.status) + "\n" + (s.seeded ? "seeded\n" : "fresh\n") + disk +
                                "\n" + r.out;
        if (write(fd, out.data(), out.size()) < 0) _exit(3);
        if (!r.err.empty() && write(2, r.err.data(), r.err.size()) < 0) _exit(3);
    });
}

TEST_P(UnwritableDataFolder, TheGameStartsPlaysOnInMemoryAndSaysSo) {
    const Case& c = GetParam();
    const std::string root = dir_.path + "/disk";
    const std::string tmp = dir_.path + "/tmp";
    fs::create_directories(root);
    fs::create_directories(tmp);
    fs::permissions(tmp, fs::perms::all);
    fs::permissions(dir_.path, fs::perms::all);
    const std::string script = dir_.path + "/script.json";
    skyrun_test::write_text(script, Level9Script());
    fs::permissions(script, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);

    const std::optional<std::string> got = RunCase(c, root, script, tmp);
    // The folders go whatever the case did to them.
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    if (!got) GTEST_SKIP() << "this system cannot make that folder (no mount namespace or no unprivileged user)";

    const size_t first = got->find('\n'), second = got->find('\n', first + 1), third = got->find('\n', second + 1);
    ASSERT_NE(third, std::string::npos) << *got;
    EXPECT_EQ(got->substr(0, first), "0") << "the game did not start and play";
    const bool seeded = got->substr(first + 1, second - first - 1) == "seeded";
    if (seeded) {
        const std::string old = skyrun::best_run_label(9, kOldBest);
        EXPECT_EQ(got->substr(second + 1, third - second - 1), "disk " + old + " | " + old + " | 7");
    }
    const json report = json::parse(got->substr(third + 1), nullptr, false);
    ASSERT_TRUE(report.is_object()) << *got;
    if (seeded) {
        EXPECT_EQ(report["prefs"]["seeded"], 7) << "the saved progress was read";
    }
    ASSERT_TRUE(report["bests"]["9"].is_object()) << report["bests"].dump();
    EXPECT_LT(report["bests"]["9"]["time"].get<double>(), kOldBest.seconds) << "the new best is kept in memory";
    const std::vector<std::string> notices = report["notices"].get<std::vector<std::string>>();
    ASSERT_FALSE(notices.empty());
    bool progress = false, run = false;
    for (const auto& n : notices) {
        progress = progress || (n.find("could not be saved: ") != std::string::npos && n.find("prefs.sqlite3)") != std::string::npos);
        run = run || n.rfind("Best run could not be kept: ", 0) == 0;
    }
    EXPECT_TRUE(progress) << json(notices).dump();
    if (*c.notice) {
        EXPECT_EQ(notices.front().rfind(c.notice, 0), 0u) << notices.front();
    }
    if (c.run_notice) {
        EXPECT_TRUE(run) << json(notices).dump();
    }
    if (std::getenv("SKYRUN_SHOW_NOTICES")) std::cerr << c.name << ": " << json(notices).dump(1) << std::endl;
}

INSTANTIATE_TEST_SUITE_P(Folders, UnwritableDataFolder, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace unwritable_store
