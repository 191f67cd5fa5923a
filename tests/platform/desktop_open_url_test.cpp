/*
 * Starts a real child process through the desktop platform's URL opening and checks what it
 * received. The fixture points PATH at a temporary directory holding either a scripted launcher or
 * nothing, the test calls open_url, and the outcome is read from the file the script writes, the
 * debug log and /proc. The child runs on its own schedule, so its effects are polled for. PATH and
 * the debug log are shared by the whole process, which is why each fixture test clears the log
 * first and puts PATH back last.
 */
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/platform/platform.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Polls a condition that a spawned process makes true; gives up after a generous bound so
// a broken spawn fails the test instead of hanging it. Nothing is asserted about time.
template <class F>
bool eventually(F done) {
    // 2000 rounds of 10 ms sleep give up after roughly 20 seconds. The call after the loop catches
    // a change made during the last sleep.
    for (int i = 0; i < 2000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

// Children of this process that have exited but were never waited for.
int zombie_children() {
    int count = 0;
    const pid_t self = getpid();
    DIR* proc = opendir("/proc");
    // The -1 can't be mistaken for a clean count: the caller compares with 0, so an unreadable
    // /proc fails the test.
    if (!proc) return -1;
    while (dirent* e = readdir(proc)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        std::string stat = read_file(fs::path("/proc") / e->d_name / "stat");
        // The command name sits in parentheses and may itself contain spaces or ')', so fields are
        // read only after the last one. From "12 (a) b) Z 7" this leaves " Z 7": state Z, parent
        // 7.
        auto close = stat.rfind(')');
        // A process can vanish between readdir and the read; its stat then reads as empty and is
        // skipped.
        if (close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 1));
        char state = 0;
        long ppid = 0;
        rest >> state >> ppid;
        if (ppid == self && state == 'Z') ++count;
    }
    closedir(proc);
    return count;
}

class DesktopOpenUrl : public testing::Test {
protected:
    void SetUp() override {
        engine::debug_log().clear();
        // The pid keeps test processes running at the same time apart; remove_all clears what an
        // earlier process with the same pid left behind.
        dir_ = fs::path(testing::TempDir()) / ("skyrun-open-url-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "bin");
        fs::create_directories(dir_ / "empty");
        const char* path = std::getenv("PATH");
        old_path_ = path ? path : "";
    }
    void TearDown() override {
        setenv("PATH", old_path_.c_str(), 1);
        fs::remove_all(dir_);
    }

    // A stand-in browser launcher that writes its argument count and each argument.
    void install_fake_xdg_open() {
        const fs::path script = dir_ / "bin" / "xdg-open";
        const std::string out = (dir_ / "argv").string();
        // Output is collected in a .tmp file and renamed at the end, so once argv exists it is
        // complete. mv needs its absolute path because PATH will hold only the fake bin directory.
        // The unnamed stream closes at the end of this statement, before the script can be run.
        std::ofstream(script) << "#!/bin/sh\n"
                              << "printf '%s\\n' \"$#\" > '" << out << ".tmp'\n"
                              << "for a in \"$@\"; do printf '[%s]\\n' \"$a\" >> '" << out << ".tmp'; done\n"
                              << "/bin/mv '" << out << ".tmp' '" << out << "'\n";
        fs::permissions(script, fs::perms::owner_all);
        setenv("PATH", (dir_ / "bin").c_str(), 1);
    }

    fs::path dir_;
    std::string old_path_;
};

TEST(DesktopOpenUrlArgv, IsTheLauncherAndTheUrlAsOneElement) {
    const std::string url = "https://example.com/?a=1;b=$(id)&c=`id`|d";
    EXPECT_EQ(engine::DesktopPlatform::open_url_argv(url), (std::vector<std::string>{"xdg-open", url}));
}

TEST_F(DesktopOpenUrl, ShellCharactersReachTheLauncherUntouchedAndItIsReaped) {
    install_fake_xdg_open();
    // This file appears only if something evaluates one of the touch commands in the URL. ${IFS}
    // takes the place of a space, which the URL rule refuses.
    const std::string marker = (dir_ / "pwned").string();
    const std::string url = "https://example.com/?q=$(touch${IFS}" + marker + ")&x=`touch${IFS}" + marker +
                            "`;touch${IFS}" + marker + "|cat'\"";
    engine::DesktopPlatform p;

    ASSERT_TRUE(p.open_url(url));
    EXPECT_TRUE(engine::debug_log().contains("platform: open url " + url));

    ASSERT_TRUE(eventually([&] { return fs::exists(dir_ / "argv"); }));
    // The leading 1 proves the URL was not split; the brackets would expose any added or lost
    // characters at its ends.
    EXPECT_EQ(read_file(dir_ / "argv"), "1\n[" + url + "]\n");
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_TRUE(eventually([] { return zombie_children() == 0; }));
}

TEST_F(DesktopOpenUrl, RefusedUrlIsNotHandedToTheLauncher) {
    engine::DesktopPlatform p;
    EXPECT_FALSE(p.open_url("file:///etc/passwd"));
    EXPECT_TRUE(engine::debug_log().contains("platform: refused to open"));
    EXPECT_FALSE(engine::debug_log().contains("platform: open url"));
}

TEST_F(DesktopOpenUrl, MissingLauncherIsReportedNotClaimedAsOpened) {
    // With an empty directory as the whole search path, no xdg-open can be found, not even one
    // installed on the machine.
    setenv("PATH", (dir_ / "empty").c_str(), 1);
    engine::DesktopPlatform p;
    EXPECT_FALSE(p.open_url("https://example.com/"));
    EXPECT_TRUE(engine::debug_log().contains("platform: could not start xdg-open"));
    EXPECT_FALSE(engine::debug_log().contains("platform: open url"));
}

}  // namespace
