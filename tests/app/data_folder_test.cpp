// The game's data is found in a clear order, and a folder that is not this version's data
// (no marker, another version's, a marker that names none) is passed over with a warning.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/data_folder.h"
#include "engine/core/log.h"
#include "support/process.h"

namespace data_folder {
namespace {

namespace fs = std::filesystem;

// A folder under `root` holding `marker` as its skyrun-data ("" for none).
std::string DataFolder(const std::string& root, const std::string& name, const char* marker) {
    const std::string dir = root + "/" + name;
    // Missing parents are made too, and a folder that is already there is no error.
    fs::create_directories(dir);
    // A null marker writes no file at all, while "" writes an empty one. The two must stay apart,
    // as the cases below expect "no skyrun-data in it" for the first and "does not say which
    // version" for the second.
    if (marker) skyrun_test::write_text(dir + "/" + skyrun::kDataMarker, marker);
    return dir;
}

TEST(DataFolder, OnlyAFolderWhoseMarkerNamesThisVersionFits) {
    skyrun_test::TempDir tmp("data-fault");
    // A folder bearing the marker's name: a check that asked just whether the name exists would
    // take this for data.
    fs::create_directories(tmp.path + "/folder-marker/skyrun-data");
    // The text is a valid marker line, so the fault has to come from the path being a file, not
    // from what it holds.
    skyrun_test::write_text(tmp.path + "/plain-file", "skyrun data 1.0\n");
    struct Case {
        const char* name;
        const char* marker;  // nullptr: no marker
        const char* fault;   // "" when it fits; else a part of the reason
    } cases[] = {
        {"this-version", "skyrun data 1.0\n", ""},
        {"no-newline", "skyrun data 1.0", ""},
        {"more-lines", "skyrun data 1.0\nmade by the build\n", ""},
        {"no-marker", nullptr, "no skyrun-data in it"},
        {"other-version", "skyrun data 0.9\n", "its data is for version 0.9, this is version 1.0"},
        {"newer-version", "skyrun data 1.0.1\n", "its data is for version 1.0.1, this is version 1.0"},
        {"empty-marker", "", "does not say which version"},
        {"no-version", "skyrun data \n", "does not say which version"},
        {"someone-elses", "version=1.0\n", "does not say which version"},
    };
    // The case's name is also its folder's name, so names must differ: a repeated one would find
    // the marker an earlier case left, and "no-marker" would no longer be bare.
    for (const Case& c : cases) {
        const std::string dir = DataFolder(tmp.path, c.name, c.marker);
        const std::string fault = skyrun::data_folder_fault(dir, "1.0");
        // A fit is compared whole with "", because find("") succeeds at position 0 in any string
        // and would let a wrong fault pass.
        if (!*c.fault)
            EXPECT_EQ(fault, "") << c.name;
        else
            EXPECT_NE(fault.find(c.fault), std::string::npos) << c.name << ": " << fault;
    }
    EXPECT_EQ(skyrun::data_folder_fault(tmp.path + "/missing", "1.0"), "no such folder");
    EXPECT_EQ(skyrun::data_folder_fault(tmp.path + "/plain-file", "1.0"), "not a folder");
    // Any fault will do here; the wording for a marker that is a folder is left open.
    EXPECT_NE(skyrun::data_folder_fault(tmp.path + "/folder-marker", "1.0"), "");
}

// Five candidates go in, three that do not fit, each for its own reason, and then two that do. The
// search has to stop at the first fit, so "later" must appear neither as the result nor among the
// tried.
TEST(DataFolder, FoldersThatDoNotFitArePassedOverWithAWarningEachAndTheFirstThatFitsWins) {
    skyrun_test::TempDir tmp("data-search");
    const std::string bare = DataFolder(tmp.path, "bare", nullptr);
    const std::string stale = DataFolder(tmp.path, "stale", "skyrun data 0.9\n");
    const std::string good = DataFolder(tmp.path, "good", "skyrun data 1.0\n");
    const std::string later = DataFolder(tmp.path, "later", "skyrun data 1.0\n");
    // The log is shared by the tests of this process, so it is emptied before the search; warnings
    // from an earlier test would otherwise be counted below.
    engine::debug_log().clear();
    const skyrun::DataSearch found = skyrun::find_data_folder(
        {{tmp.path + "/missing", "--assets"}, {bare, "SKYRUN_ASSETS_DIR"}, {stale, "beside the executable"},
         {good, "the install path"}, {later, "the source tree"}},
        "1.0");
    EXPECT_EQ(found.folder, good);
    // This one stops the test on failure, because the lines below index the list.
    ASSERT_EQ(found.tried.size(), 3u);
    // An entry is the path, its origin in brackets, then the fault as data_folder_fault words it.
    EXPECT_EQ(found.tried[0], tmp.path + "/missing (--assets): no such folder");
    EXPECT_EQ(found.tried[1], bare + " (SKYRUN_ASSETS_DIR): no skyrun-data in it");
    EXPECT_EQ(found.tried[2], stale + " (beside the executable): its data is for version 0.9, this is version 1.0");
    // A folder that is not there is no news; the two that are there and are not ours are.
    int warnings = 0;
    for (const auto& e : engine::debug_log().entries()) {
        if (!e.warning) continue;
        ++warnings;
        // The text is compared whole, so a warning about the missing folder, tried[0], fails here.
        EXPECT_TRUE(e.text == "data: passed over " + found.tried[1] || e.text == "data: passed over " + found.tried[2])
            << e.text;
    }
    // The loop passes when nothing was logged, so the count is what proves that both warnings
    // came.
    EXPECT_EQ(warnings, 2);
}

TEST(DataFolder, WhenNoneFitsTheMessageListsEveryFolderTried) {
    skyrun_test::TempDir tmp("data-none");
    const std::string bare = DataFolder(tmp.path, "bare", nullptr);
    const std::string stale = DataFolder(tmp.path, "stale", "skyrun data 0.9\n");
    const skyrun::DataSearch found =
        skyrun::find_data_folder({{bare, "--assets"}, {stale, "the install path"}, {tmp.path + "/gone", "the source tree"}}, "1.0");
    // An empty folder name is how the search says that nothing fitted.
    EXPECT_EQ(found.folder, "");
    const std::string message = found.failure();
    EXPECT_NE(message.find("found no game data"), std::string::npos) << message;
    // A tried folder stands on its own line, indented by two spaces. The newline wanted after it
    // holds for the last one too, so the advice on --assets cannot run on from it.
    for (const std::string& t : found.tried) EXPECT_NE(message.find("\n  " + t + "\n"), std::string::npos) << message;
    // With an empty list the loop above would check nothing and pass.
    EXPECT_EQ(found.tried.size(), 3u);
    EXPECT_NE(message.find("--assets DIR"), std::string::npos) << message;
}

TEST(DataFolder, TheOrderIsAssetsThenTheEnvironmentThenBesideTheExecutableThenInstallThenSource) {
    // The 1 overwrites a value inherited from the caller's environment.
    ASSERT_EQ(setenv("SKYRUN_ASSETS_DIR", "/from/env", 1), 0);
    const auto list = skyrun::data_candidates(std::string("/from/option"), "/opt/skyrun/bin/skyrun");
    // Unset at once, before an assertion can leave the test early, so that neither later tests nor
    // the second call below sees /from/env.
    unsetenv("SKYRUN_ASSETS_DIR");
    ASSERT_GE(list.size(), 3u);
    EXPECT_EQ(list[0].path, "/from/option");
    EXPECT_EQ(list[0].from, "--assets");
    EXPECT_EQ(list[1].path, "/from/env");
    EXPECT_EQ(list[1].from, "SKYRUN_ASSETS_DIR");
    // Worked out from the executable's path: /opt/skyrun/bin/skyrun lies in bin, whose parent
    // /opt/skyrun gets share/skyrun added.
    EXPECT_EQ(list[2].path, "/opt/skyrun/share/skyrun");
    EXPECT_EQ(list[2].from, "beside the executable");
    ASSERT_EQ(list.size(), 5u) << "the install path and this checkout follow";
    EXPECT_EQ(list[3].from, "the install path");
    EXPECT_EQ(list[4].from, "the source tree");
    EXPECT_EQ(list[4].path, SKYRUN_SOURCE_DIR);

    // One folder named twice is tried once.
    const auto same = skyrun::data_candidates(std::string("/opt/skyrun/share/skyrun/"), "/opt/skyrun/bin/skyrun");
    // Two of the five entries go. The environment's is unset by now, and the option's folder is
    // the one beside the executable once its trailing slash is disregarded, which leaves the
    // option, the install path and the source tree.
    EXPECT_EQ(same.size(), list.size() - 2);
}

TEST(DataFolder, TheGamePassesOverWrongFoldersOnItsWayToItsOwnData) {
    skyrun_test::TempDir tmp("data-run");
    const std::string bare = DataFolder(tmp.path, "bare", nullptr);
    const std::string stale = DataFolder(tmp.path, "stale", "skyrun data 0.9\n");
    // The game itself runs here, with one wrong folder from the option and another from the
    // environment. env -u drops an inherited SKYRUN_SCENES_DIR so that the caller's setting cannot
    // reach the run.
    const auto r = skyrun_test::run_process({"/usr/bin/env", "-u", "SKYRUN_SCENES_DIR", "SKYRUN_ASSETS_DIR=" + stale,
                                            SKYRUN_BINARY, "--headless", "--assets", bare, "--seconds", "0.1",
                                            "--data-dir", tmp.path + "/data", "--report", tmp.path + "/r.json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("skyrun: warning: data: passed over " + bare + " (--assets): no skyrun-data in it\n"),
              std::string::npos)
        << r.err;
    // The version is pasted in from the build's macro, so this follows a version change as long as
    // the new one is not 0.9.
    EXPECT_NE(r.err.find("skyrun: warning: data: passed over " + stale +
                         " (SKYRUN_ASSETS_DIR): its data is for version 0.9, this is version " SKYRUN_VERSION "\n"),
              std::string::npos)
        << r.err;
    // The quotes on both sides make it the whole string in the report. The install path comes
    // before the source tree in the search, so this holds where no data of this version is
    // installed there.
    EXPECT_NE(skyrun_test::read_text(tmp.path + "/r.json").find("\"data: " SKYRUN_SOURCE_DIR "\""), std::string::npos);
}

}  // namespace
}  // namespace data_folder
