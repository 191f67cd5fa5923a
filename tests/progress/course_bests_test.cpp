// Course bests: kept under each course's hash in the data folder's course_times.json, apart
// from the levels' bests; an edited course (another hash) starts fresh; a broken file is set
// aside, never written over; medals follow from the verified autopilot time.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/platform/prefs.h"
#include "progress/BestTimes.h"
#include "progress/CourseBests.h"
#include "progress/Medals.h"
#include "support/process.h"

namespace progress_test {
namespace {

namespace fs = std::filesystem;

// The two hashes differ only in the last digit, so a match on less than the whole hash would mix
// the courses up.
const std::string kCourse = "3ed5073a3ca3c7c7";
const std::string kEdited = "3ed5073a3ca3c7c8";

// The prefs and CourseBests are shared by the process, so both are reset before and after each
// test, or a best from one would count in the next.
class CourseBestsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::set_prefs(nullptr);
        CourseBests::Reset();
    }
    void TearDown() override {
        engine::set_prefs(nullptr);
        CourseBests::Reset();
    }
    skyrun_test::TempDir dir{"course-bests"};
    std::string file() const { return dir.path + "/course_times.json"; }
};

TEST_F(CourseBestsTest, ABestIsKeptUnderItsHashAndReadBackAfterCommit) {
    CourseBests::Open(file());
    const BestTimes::Offered first = CourseBests::Offer(kCourse, 61.2345, 30);
    EXPECT_TRUE(first.newBest);
    // Taking the hash also clears it, so the second call gives an empty string.
    EXPECT_EQ(CourseBests::TakeNewBest(), kCourse);
    EXPECT_EQ(CourseBests::TakeNewBest(), "") << "taken once";
    // Held until committed: the run is kept first.
    EXPECT_FALSE(fs::exists(file()));
    ASSERT_TRUE(CourseBests::Commit());
    EXPECT_FALSE(CourseBests::Offer(kCourse, 70, 50).newBest) << "slower is no best";
    // This offer replaces the one with 30 points, and it is the one read back below: 61.234 with
    // 40 points.
    EXPECT_TRUE(CourseBests::Offer(kCourse, 61.234, 40).newBest) << "equal time, more points";
    ASSERT_TRUE(CourseBests::Commit());

    // Drops what is in memory, so that the checks after Open can only pass on what Commit wrote.
    CourseBests::Reset();
    CourseBests::Open(file());
    ASSERT_TRUE(CourseBests::Of(kCourse));
    EXPECT_EQ(*CourseBests::Of(kCourse), (engine::BestTime{61.234, 40}));
    // An edited course is another hash: nothing of the old one's best shows.
    EXPECT_FALSE(CourseBests::Of(kEdited));
    EXPECT_EQ(CourseBests::MedalOf(kEdited), Medal::None);
    // 90 is slower than the old course's 61.234 and still a new best, because it is only measured
    // against its own hash.
    EXPECT_TRUE(CourseBests::Offer(kEdited, 90, 0).newBest);
}

TEST_F(CourseBestsTest, LeavesTheLevelsBestsAndTheirReportKeysAlone) {
    engine::prefs().set_best(1, {50, 10});
    CourseBests::Open(file());
    CourseBests::Offer(kCourse, 40, 0);
    ASSERT_TRUE(CourseBests::Commit());
    EXPECT_EQ(engine::prefs().bests().size(), 1u);
    EXPECT_EQ(*engine::prefs().best(1), (engine::BestTime{50, 10}));
    // The report joins both kinds: a level under its bare number, a course under "course:" and its
    // hash, so their keys cannot collide.
    const auto bests = bests_report();
    EXPECT_EQ(bests["1"]["time"], 50);
    EXPECT_EQ(bests["course:" + kCourse]["time"], 40);
    EXPECT_EQ(bests.size(), 2u);
    const auto medals = medals_report();
    EXPECT_EQ(medals["course:" + kCourse], "bronze") << "no verified time yet";
}

TEST_F(CourseBestsTest, TheVerifiedTimeSetsTheMedalsAsForALevel) {
    CourseBests::Open(file());
    ASSERT_TRUE(CourseBests::SetAutopilot(kCourse, 100));
    // With a verified time of 100, gold reaches to 110 and silver to 135, both included: 110.001
    // is already silver and 135.5 is bronze.
    const std::pair<double, Medal> cases[] = {
        {99.9, Medal::Autopilot}, {110, Medal::Gold}, {110.001, Medal::Silver}, {135, Medal::Silver}, {135.5, Medal::Bronze}};
    for (const auto& [best, medal] : cases) {
        SCOPED_TRACE(best);
        // Drops the offer of the case before, which was never committed. Otherwise 110 would lose
        // to 99.9 and keep its medal. The verified time comes back from the file.
        CourseBests::Reset();
        CourseBests::Open(file());
        EXPECT_EQ(CourseBests::Autopilot(kCourse), 100.0) << "the verified time was written at once";
        CourseBests::Offer(kCourse, best, 0);
        EXPECT_EQ(CourseBests::MedalOf(kCourse), medal);
    }
}

TEST_F(CourseBestsTest, ABrokenFileIsSetAsideAndOddEntriesAreSkipped) {
    // The number is how many courses survive. Broken JSON and an unknown format put the whole file
    // aside; in a file that can be read, only the bad entries are dropped, such as the time of -4.
    const std::pair<const char*, int> cases[] = {
        {"{not json", 0},
        {R"({"format": 2, "courses": {}})", 0},
        {R"({"format": 1, "courses": {"3ed5073a3ca3c7c7": {"best": {"time": 12.5, "points": 1}},
             "NOT-A-HASH": {"best": {"time": 1, "points": 1}},
             "3ed5073a3ca3c7c8": {"best": {"time": -4, "points": 1}, "autopilot": "fast"}}})",
         1},
    };
    for (const auto& [text, kept] : cases) {
        SCOPED_TRACE(text);
        // An empty folder for each case, so the file put aside gets the suffix 1 each time.
        fs::remove_all(dir.path);
        fs::create_directories(dir.path);
        skyrun_test::write_text(file(), text);
        // There is no Reset between cases, so Open itself must let go of the best of 30 that the
        // case before left in memory.
        CourseBests::Open(file());
        EXPECT_EQ(static_cast<int>(CourseBests::All().size()), kept);
        if (kept) {
            EXPECT_EQ(CourseBests::Of(kCourse)->seconds, 12.5);
            EXPECT_FALSE(CourseBests::Of(kEdited));
            EXPECT_FALSE(CourseBests::Autopilot(kEdited));
        } else {
            // Nothing it held is lost: it waits beside, and a new best starts a new file.
            EXPECT_EQ(skyrun_test::read_text(file() + ".set-aside-1"), text);
            EXPECT_FALSE(fs::exists(file()));
            CourseBests::Offer(kCourse, 30, 0);
            EXPECT_TRUE(CourseBests::Commit());
            // Read again after the commit, to show that the new file did not replace the one set
            // aside.
            EXPECT_EQ(skyrun_test::read_text(file() + ".set-aside-1"), text);
        }
    }
}

TEST_F(CourseBestsTest, ACommitKeepsWhatAnotherCopyWroteMeanwhile) {
    CourseBests::Open(file());
    CourseBests::Offer(kCourse, 50, 0);
    // Another copy of the game, on the same folder, keeps a better time and verifies another course.
    skyrun_test::write_text(file(), R"({"format": 1, "courses": {"3ed5073a3ca3c7c7": {"best": {"time": 45, "points": 0}},
        "3ed5073a3ca3c7c8": {"autopilot": 80}}})");
    ASSERT_TRUE(CourseBests::Commit());
    CourseBests::Reset();
    CourseBests::Open(file());
    // Commit merges with the file as it is now: 45 beats the pending 50, and the other course's
    // verified time of 80 is kept although this copy never knew of it.
    EXPECT_EQ(CourseBests::Of(kCourse)->seconds, 45);
    EXPECT_EQ(CourseBests::Autopilot(kEdited), 80.0);
}

}  // namespace
}  // namespace progress_test
