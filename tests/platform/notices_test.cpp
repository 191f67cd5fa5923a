// The notice queue: newest last, each up for kNoticeSeconds of unscaled time from when the
// window first shows it, repeats folded into one.
#include <gtest/gtest.h>

#include "engine/platform/notices.h"
#include "engine/platform/platform.h"

namespace {

using engine::kNoticeSeconds;
using engine::Notices;

TEST(Notices, TheNewestIsUpForItsSecondsFromWhenItIsFirstShown) {
    Notices n;
    EXPECT_EQ(n.showing(0), nullptr);
    n.post("Progress could not be saved: a (p)");
    // Posted long before the first frame: its time only starts when it is shown.
    const double first = 100;
    ASSERT_NE(n.showing(first), nullptr);
    EXPECT_EQ(n.showing(first)->text, "Progress could not be saved: a (p)");
    EXPECT_NE(n.showing(first + kNoticeSeconds - 0.01), nullptr);
    EXPECT_EQ(n.showing(first + kNoticeSeconds), nullptr);

    n.post("Saved progress was damaged and has been set aside: q");
    ASSERT_NE(n.showing(first + 20), nullptr);
    EXPECT_EQ(n.showing(first + 20)->text, "Saved progress was damaged and has been set aside: q");
    EXPECT_EQ(n.showing(first + 20 + kNoticeSeconds), nullptr);
    EXPECT_EQ(n.texts(), (std::vector<std::string>{"Progress could not be saved: a (p)",
                                                   "Saved progress was damaged and has been set aside: q"}));
}

TEST(Notices, TheSameTextAgainIsShownAgainAndNotPiledUp) {
    Notices n;
    n.post("x");
    ASSERT_NE(n.showing(0), nullptr);
    EXPECT_EQ(n.showing(kNoticeSeconds + 1), nullptr);
    n.post("x");
    ASSERT_NE(n.showing(kNoticeSeconds + 1), nullptr) << "a repeat goes up again";
    EXPECT_EQ(n.all().size(), 1u);
    EXPECT_EQ(n.all().back().repeats, 2);
    n.post("y");
    n.post("x");  // not the newest any more: a notice of its own
    EXPECT_EQ(n.texts(), (std::vector<std::string>{"x", "y", "x"}));
}

TEST(Notices, AClockThatWentBackStartsTheNoticeAgain) {
    Notices n;
    n.post("x");
    ASSERT_NE(n.showing(50), nullptr);
    // A new engine's clock starts at 0 again: the notice is not taken as long gone.
    ASSERT_NE(n.showing(1), nullptr);
    EXPECT_NE(n.showing(1 + kNoticeSeconds - 0.01), nullptr);
    EXPECT_EQ(n.showing(1 + kNoticeSeconds), nullptr);
}

TEST(Notices, KeepsOnlyTheNewestWhenARunPostsWithoutEnd) {
    Notices n;
    for (size_t i = 0; i < Notices::kMaxKept + 10; ++i) n.post("n" + std::to_string(i));
    ASSERT_EQ(n.all().size(), Notices::kMaxKept);
    EXPECT_EQ(n.all().front().text, "n10");
    EXPECT_EQ(n.all().back().text, "n" + std::to_string(Notices::kMaxKept + 9));
}

TEST(Notices, ThePlatformPostsToTheQueueThatOutlivesIt) {
    engine::notices().clear();
    engine::notify("before any platform");
    engine::set_platform(std::make_unique<engine::RecordingPlatform>());
    engine::platform().notify("from the platform");
    engine::set_platform(nullptr);
    EXPECT_EQ(engine::notices().texts(), (std::vector<std::string>{"before any platform", "from the platform"}));
    engine::notices().clear();
}

}  // namespace
