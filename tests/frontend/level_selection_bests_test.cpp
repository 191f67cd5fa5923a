// The level-selection panel shows each unlocked level's best time under its button and the
// medal it earns on it; the main menu counts the medals.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/game_object.h"
#include "engine/platform/prefs.h"
#include "engine/ui/text.h"
#include "frontend_fixture.h"
#include "progress/Medals.h"
#include "progress/Preferences.h"

namespace {

constexpr int kLevels = 12;

// Six levels to a page: 6 gives ".../Page1/Level6/best" and 7 gives ".../Page2/Level7/best".
std::string best_path(int n) {
    return "Canvas/LevelSelection/Page" + std::to_string(n <= 6 ? 1 : 2) + "/Level" + std::to_string(n) + "/best";
}

class LevelSelectionBestsTest : public frontend_test::FrontendTest {
protected:
    LevelSelectionBestsTest() { use_game_scenes(); }
    // The unlock is stored before the scene loads, so the panel finds it when Play opens it.
    void open(int unlocked) {
        Preferences::Instance()->LevelUnlock(unlocked);
        load("MainMenu");
        frame();
        click("Canvas/Mainmenu/btnPlay");
        frame();
    }
    // Reads the label's own flag, not whether its parents are active, so levels 7 to 12 can be
    // checked while their page is hidden.
    bool shown(int n) { return obj(best_path(n)).active_self(); }
};

TEST_F(LevelSelectionBestsTest, ShowsTheBestOnlyUnderAnUnlockedLevelThatWasCompleted) {
    engine::PrefStore& store = engine::prefs();
    ASSERT_TRUE(store.set_best(1, {83.9, 40}));
    ASSERT_TRUE(store.set_best(4, {9.5, 0}));
    // Kept from before a progress reset: level 7 is locked again, so nothing shows.
    ASSERT_TRUE(store.set_best(7, {61.0, 10}));
    open(4);

    for (int n = 1; n <= kLevels; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        const bool want = n == 1 || n == 4;
        EXPECT_EQ(shown(n), want);
        if (want) {
            EXPECT_TRUE(active(best_path(n)));  // on the page that is showing
        }
    }
    // 83.9 s is 1 minute and 23.9 s: the fraction is dropped, not rounded up. Likewise 9.5 s gives
    // 9, padded to two digits.
    EXPECT_EQ(label(best_path(1)), "Best 1:23");
    EXPECT_EQ(label(best_path(4)), "Best 0:09");
}

TEST_F(LevelSelectionBestsTest, AFreshPlayerSeesNoBestAnywhere) {
    // With every level unlocked, a missing best time is the one reason left for a label to stay
    // hidden.
    open(kLevels);
    for (int n = 1; n <= kLevels; ++n) EXPECT_FALSE(shown(n)) << "level " << n;
}

std::string medal_path(int n) {
    return "Canvas/LevelSelection/Page" + std::to_string(n <= 6 ? 1 : 2) + "/Level" + std::to_string(n) + "/medal";
}

TEST_F(LevelSelectionBestsTest, EachCompletedLevelShowsTheMedalItsBestEarnsAndTheMenuCountsThem) {
    Medals::ClearReferenceTimes();
    for (int n = 1; n <= 4; ++n) Medals::SetReferenceTime(n, 60.0);
    engine::PrefStore& store = engine::prefs();
    ASSERT_TRUE(store.set_best(1, {59.5, 40}));  // Autopilot
    ASSERT_TRUE(store.set_best(2, {66.0, 0}));   // Gold, exactly 10 % more
    ASSERT_TRUE(store.set_best(3, {70.0, 0}));   // Silver
    ASSERT_TRUE(store.set_best(5, {99.0, 0}));   // no reference time: Bronze
    ASSERT_TRUE(store.set_best(8, {50.0, 0}));   // locked again: nothing shows, but it counts
    Preferences::Instance()->LevelUnlock(6);
    load("MainMenu");
    frame();
    EXPECT_EQ(label("Canvas/Mainmenu/Medals"), "Medals 11/48");
    click("Canvas/Mainmenu/btnPlay");
    frame();
    const char* want[] = {"Autopilot", "Gold", "Silver", "", "Bronze", ""};
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        EXPECT_EQ(obj(medal_path(n)).active_self(), *want[n - 1] != 0);
        if (*want[n - 1]) {
            EXPECT_EQ(label(medal_path(n) + "/Text"), want[n - 1]);
        }
    }
    EXPECT_FALSE(obj(medal_path(8)).active_self());
    Medals::ClearReferenceTimes();
}

}  // namespace
