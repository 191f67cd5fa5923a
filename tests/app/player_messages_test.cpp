// What reaches the player's terminal: warnings and errors by default, one line each naming
// what they concern; the whole debug log with --log; nothing but what stops the game with
// --quiet. And --version, --help.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "support/process.h"
#include "support/sql.h"

namespace player_messages {
namespace {


// Runs the built game as a child process and checks its exit status and the text it leaves on its
// standard streams. The test of warnings puts a non-numeric score into a prefs database, runs the
// game over it under different options and sorts the standard error lines by how they begin. The
// help test then takes the flags named in the printed usage and feeds each one to the option
// parser linked into this test.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

TEST(PlayerMessages, AnOddStoredValueReachesStandardErrorUnlessQuiet) {
    skyrun_test::TempDir dir("player-messages");
    const std::string data = dir.path + "/data";
    auto run = [&](std::vector<std::string> extra) {
        std::vector<std::string> argv = {SKYRUN_BINARY, "--headless", "--scenes", SKYRUN_SCENES_DIR, "--level", "1",
                                         "--seconds", "0.1", "--data-dir", data, "--report", dir.path + "/r.json"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return skyrun_test::run_process(argv);
    };
    // This run must come before the SQL, which needs a prefs table to insert into; it also shows
    // that standard error stays empty while the stored values are good.
    auto first = run({});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.err, "") << "a clean start says nothing";
    skyrun_test::ExecSql(data + "/prefs.sqlite3", "INSERT OR REPLACE INTO prefs(key, value) VALUES('score', 'abc')");
    const std::string odd = "skyrun: error: platform: store " + data + "/prefs.sqlite3: \"score\" holds 'abc'";

    struct Case {
        const char* option;
        bool odd_shown;
        bool debug_shown;
    } cases[] = {{nullptr, true, false}, {"--log", true, true}, {"--quiet", false, false}};
    // A null option means no extra argument, so the first case checks the default behaviour.
    for (const Case& c : cases) {
        const auto r = run(c.option ? std::vector<std::string>{c.option} : std::vector<std::string>{});
        const std::string name = c.option ? c.option : "(default)";
        ASSERT_EQ(r.status, 0) << name << ": " << r.err;
        int odd_lines = 0, debug_lines = 0;
        for (const std::string& l : Lines(r.err)) {
            // Lines that begin with "skyrun: " but are not the expected one land in neither count,
            // so the default case also checks the total number of lines.
            if (l.rfind(odd, 0) == 0) ++odd_lines;
            else if (l.rfind("skyrun: ", 0) != 0) ++debug_lines;
        }
        EXPECT_EQ(odd_lines, c.odd_shown ? 1 : 0) << name << ":\n" << r.err;
        EXPECT_EQ(debug_lines > 0, c.debug_shown) << name << ":\n" << r.err;
        if (!c.option) {
            EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
        } else if (std::string(c.option) == "--quiet") {
            EXPECT_EQ(r.err, "");
        }
    }
}

TEST(PlayerMessages, QuietStillSaysWhatStopsTheGame) {
    skyrun_test::TempDir dir("player-quiet");
    const auto r = skyrun_test::run_process({SKYRUN_BINARY, "--headless", "--quiet", "--scenes", SKYRUN_SCENES_DIR,
                                            "--data-dir", dir.path, "--script", dir.path + "/none.json"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "skyrun: " + dir.path + "/none.json: cannot be read (No such file or directory)\n");
}

TEST(PlayerMessages, VersionPrintsTheGamesVersion) {
    const auto r = skyrun_test::run_process({SKYRUN_BINARY, "--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "skyrun " SKYRUN_VERSION "\n");
    EXPECT_EQ(r.err, "");
}

// The man page is made from --help, so every option the game takes must be in it.
TEST(PlayerMessages, HelpDescribesEveryOptionItNames) {
    const auto r = skyrun_test::run_process({SKYRUN_BINARY, "--help"});
    ASSERT_EQ(r.status, 0);
    const std::regex flag(R"(--[a-z][a-z-]*)");
    std::set<std::string> named;
    for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), flag); it != std::sregex_iterator(); ++it)
        named.insert(it->str());
    // Each flag the usage names is taken by the parser and described on a line of its own.
    for (const std::string& f : named) {
        // The "x" is there for flags that take a value. The parser's result is ignored, since "x"
        // may itself be refused; only a complaint about the flag matters.
        std::vector<std::string> argv_s = {"skyrun", f, "x"};
        std::vector<char*> argv;
        // These pointers lead into the strings of argv_s, which must not change until the parser
        // returns.
        for (auto& s : argv_s) argv.push_back(s.data());
        skyrun::Options o;
        std::string err;
        skyrun::parse_options(static_cast<int>(argv.size()), argv.data(), o, err);
        EXPECT_EQ(err.find("unknown argument \"" + f + "\""), std::string::npos) << f;
        // A flag starts its line after two spaces, or follows a short form and a comma.
        EXPECT_TRUE(r.out.find("\n  " + f + " ") != std::string::npos || r.out.find(", " + f + " ") != std::string::npos)
            << f << " has no line of its own in --help";
    }
    // An empty set would pass the loop above, so some known flags must be in it.
    for (const char* f : {"--assets", "--quiet", "--version", "--log", "--scenes", "--data-dir"})
        EXPECT_TRUE(named.count(f)) << f;
}

}  // namespace
}  // namespace player_messages
