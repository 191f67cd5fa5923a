// Medals: what a best earns against the autopilot's time, to the millisecond at the 10 % and
// 35 % edges; what the level-complete panel says; and the counts and report made from the
// bests table and the reference times alone.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "engine/platform/prefs.h"
#include "progress/BestTimes.h"
#include "progress/Medals.h"

namespace progress_test {
namespace {

class MedalsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::set_prefs(nullptr);
        Medals::ClearReferenceTimes();
    }
    void TearDown() override {
        engine::set_prefs(nullptr);
        Medals::ClearReferenceTimes();
    }
};

struct MedalCase {
    std::optional<double> best;
    std::optional<double> reference;
    Medal medal;
};

void PrintTo(const MedalCase& c, std::ostream* os) {
    *os << "best " << (c.best ? std::to_string(*c.best) : "none") << ", reference "
        << (c.reference ? std::to_string(*c.reference) : "none");
}

class MedalThresholds : public ::testing::TestWithParam<MedalCase> {};

TEST_P(MedalThresholds, EarnTheMedalOfTheirBand) {
    const MedalCase& c = GetParam();
    EXPECT_EQ(Medals::Name(Medals::Earned(c.best, c.reference)), std::string(Medals::Name(c.medal)));
}

INSTANTIATE_TEST_SUITE_P(Table, MedalThresholds, ::testing::Values(
    MedalCase{std::nullopt, 60.0, Medal::None},           // never completed
    MedalCase{std::nullopt, std::nullopt, Medal::None},
    MedalCase{95.0, std::nullopt, Medal::Bronze},         // no reference: completed is all
    MedalCase{59.999, 60.0, Medal::Autopilot},            // beats it by a millisecond
    MedalCase{60.0, 60.0, Medal::Gold},                   // equal is not beating
    MedalCase{66.0, 60.0, Medal::Gold},                   // exactly 10 % more
    MedalCase{66.001, 60.0, Medal::Silver},
    MedalCase{81.0, 60.0, Medal::Silver},                 // exactly 35 % more
    MedalCase{81.001, 60.0, Medal::Bronze},
    MedalCase{68.052, 61.866, Medal::Gold},               // 1.10 x 61.866 = 68.0526
    MedalCase{68.053, 61.866, Medal::Silver},
    MedalCase{83.519, 61.866, Medal::Silver},             // 1.35 x 61.866 = 83.5191
    MedalCase{83.520, 61.866, Medal::Bronze},
    MedalCase{200.0, 61.866, Medal::Bronze}));

TEST_F(MedalsTest, TheNextMedalsTimeIsTheTenthThatEarnsIt) {
    struct Case {
        double best;
        const char* line;
    };
    // Reference 61.866: Autopilot under 61.866, Gold to 68.052, Silver to 83.519.
    const Case cases[] = {
        {95.0, "Bronze medal \u00b7 Silver: beat 1:23.5"},
        {70.0, "Silver medal \u00b7 Gold: beat 1:08.0"},
        {61.866, "Gold medal \u00b7 Autopilot: beat 1:01.8"},
        {61.0, "Autopilot medal"},
    };
    for (const Case& c : cases) EXPECT_EQ(Medals::Line(c.best, 61.866), c.line) << c.best;
    EXPECT_EQ(Medals::Line(61.0, std::nullopt), "Bronze medal") << "no reference: no time to beat";
    // What is shown to beat always earns the medal.
    for (Medal m : {Medal::Bronze, Medal::Silver, Medal::Gold}) {
        const auto next = Medals::Next(m, 61.866);
        ASSERT_TRUE(next);
        EXPECT_EQ(Medals::Earned(next->seconds, 61.866), next->medal) << Medals::Name(m);
    }
    EXPECT_FALSE(Medals::Next(Medal::Autopilot, 61.866));
}

TEST_F(MedalsTest, CountAndReportFollowTheBestsAndTheReferenceTimes) {
    EXPECT_EQ(Medals::Count(), 0);
    EXPECT_EQ(medals_report().dump(), "{}");
    BestTimes::offer(1, 50.0, 10);   // reference 60: Autopilot (4)
    BestTimes::offer(2, 70.0, 10);   // reference 60: Silver (2)
    BestTimes::offer(12, 90.0, 10);  // no reference: Bronze (1)
    Medals::SetReferenceTime(1, 60.0);
    Medals::SetReferenceTime(2, 60.0);
    Medals::SetReferenceTime(3, 60.0);  // never completed: no medal
    EXPECT_EQ(Medals::Count(), 7);
    EXPECT_EQ(Medals::Most(), 48);
    EXPECT_EQ(medals_report().dump(), R"({"1":"autopilot","2":"silver","12":"bronze"})");
    // A better best moves the medal at once: nothing else holds it.
    BestTimes::offer(2, 65.0, 10);
    EXPECT_EQ(Medals::Of(2), Medal::Gold);
    Medals::ClearReferenceTimes();
    EXPECT_EQ(medals_report().dump(), R"({"1":"bronze","2":"bronze","12":"bronze"})");
}

}  // namespace
}  // namespace progress_test
