// Every screen with keys alone: where focus starts on each panel, where the arrows take it,
// what Enter and Esc do, through the player's devices as a real key goes.
#include <gtest/gtest.h>

#include <string>

#include "engine/input/player_devices.h"
#include "engine/ui/ui.h"
#include <set>
#include "frontend_fixture.h"
#include "progress/GameManager.h"
#include "progress/Preferences.h"

namespace {

class KeyboardMenus : public frontend_test::FrontendTest {
protected:
    KeyboardMenus() {
        use_game_scenes();
        devices();  // made up front, as the game does, so it follows every frame
    }

    void open_level(int level, int unlocked = 12) {
        Preferences::Instance()->LevelUnlock(unlocked);
        Preferences::Instance()->Level(level);
        load("GamePlay");
        frames(3);
    }
};

TEST_F(KeyboardMenus, TheMainMenuStartsOnPlayAndTheArrowsWalkItsButtons) {
    load("MainMenu");
    run_game(4);  // the buttons slide into place
    EXPECT_EQ(focused(), "Canvas/Mainmenu/btnPlay");
    // From Play the way down reaches another button of the menu, and back up returns.
    tap("Down");
    const std::string below = focused();
    EXPECT_NE(below, "Canvas/Mainmenu/btnPlay");
    EXPECT_EQ(below.rfind("Canvas/Mainmenu/", 0), 0u) << below;
    tap("Up");
    EXPECT_EQ(focused(), "Canvas/Mainmenu/btnPlay");
    // Tab goes round every button and comes back.
    const size_t buttons = engine::UiFocus::widgets_of(*devices().current_focus().group()).size();
    EXPECT_GE(buttons, 6u);
    std::set<std::string> seen;
    for (size_t i = 0; i < buttons; ++i) {
        seen.insert(focused());
        tap("Tab");
    }
    EXPECT_EQ(seen.size(), buttons);
    EXPECT_EQ(focused(), "Canvas/Mainmenu/btnPlay");
}

TEST_F(KeyboardMenus, EnterPlaysEscBacksOutAndTheExitDialogDefaultsToNo) {
    Preferences::Instance()->LevelUnlock(3);
    load("MainMenu");
    run_game(4);
    tap("Return");
    ASSERT_TRUE(active("Canvas/LevelSelection"));
    run_game(3);
    // The highest unlocked level is where the player goes on.
    EXPECT_EQ(focused(), "Canvas/LevelSelection/Page1/Level3");
    // A locked level can be looked at but not played: Enter does what a click does, nothing.
    tap("Tab");
    EXPECT_EQ(focused(), "Canvas/LevelSelection/Page1/Level4");
    tap("Return");
    EXPECT_EQ(scene_name(), "MainMenu");
    // Esc: level selection -> menu -> the exit dialog, on No; Esc there is No.
    tap("Escape");
    EXPECT_TRUE(active("Canvas/Mainmenu"));
    EXPECT_FALSE(active("Canvas/LevelSelection"));
    EXPECT_EQ(focused(), "Canvas/Mainmenu/btnPlay");
    tap("Escape");
    ASSERT_TRUE(active("Canvas/exit_Panel"));
    EXPECT_EQ(focused(), "Canvas/exit_Panel/Box/btnNo");
    tap("Escape");
    EXPECT_FALSE(active("Canvas/exit_Panel"));
    EXPECT_FALSE(recording().quit_requested());
    // Space presses on the front end: Play, then level 3 itself.
    tap("Space");
    run_game(3);
    tap("Space");
    frame();
    EXPECT_EQ(Preferences::Instance()->Level(), 3);
    EXPECT_NE(scene_name(), "MainMenu");
}

TEST_F(KeyboardMenus, HelpGoesBackOnEscAndTheConsentScreenWaitsForAnExplicitContinue) {
    load("MainMenu");
    run_game(4);
    tap("Down");
    while (focused() != "Canvas/Mainmenu/btnHelp") tap("Tab");
    tap("Return");
    ASSERT_TRUE(active("HelpCanvas/helpScreen"));
    EXPECT_EQ(focused(), "HelpCanvas/helpScreen/btnBack");
    tap("Escape");
    EXPECT_FALSE(active("HelpCanvas/helpScreen"));

    load("Consent");
    frames(2);
    EXPECT_EQ(focused(), "Consent/btnContinue");
    tap("Escape");  // backing out never agrees for the player
    EXPECT_TRUE(active("Consent"));
    EXPECT_EQ(engine::prefs().get_int("PolicyAgreed", 0), 0);
    tap("Return");
    EXPECT_EQ(engine::prefs().get_int("PolicyAgreed", 0), 1);
}

TEST_F(KeyboardMenus, FocusStartsOnTheObviousButtonOfEachGameplayPanel) {
    open_level(3);
    EXPECT_EQ(focused(), "Canvas/pnMission/Card/btnClose");
    tap("Return");
    EXPECT_FALSE(active("Canvas/pnMission"));
    EXPECT_TRUE(GameManager::isTimerActive);
    // F1 opens the briefing again, Esc closes it.
    tap("F1");
    EXPECT_TRUE(active("Canvas/pnMission"));
    tap("Escape");
    EXPECT_FALSE(active("Canvas/pnMission"));

    // Esc pauses, on Resume; Esc again resumes. P does the same.
    tap("Escape");
    ASSERT_TRUE(active("Canvas/pnPause"));
    EXPECT_EQ(engine::time().scale, 0);
    EXPECT_EQ(focused(), "Canvas/pnPause/Card/btnResume");
    tap("Escape");
    EXPECT_FALSE(active("Canvas/pnPause"));
    EXPECT_EQ(engine::time().scale, 1);
    tap("P");
    EXPECT_TRUE(active("Canvas/pnPause"));
    tap("P");
    EXPECT_FALSE(active("Canvas/pnPause"));

    GameManager::instance->LevelComplete();
    frame();
    EXPECT_EQ(focused(), "Canvas/pnLevelComplete/Card/nextButton");

    // The last level has no Next: Replay. Game over: Replay.
    open_level(12);
    GameManager::instance->LevelComplete();
    frame();
    EXPECT_EQ(focused(), "Canvas/pnLevelComplete/Card/btnReplay");
    open_level(2);
    GameManager::instance->GameOver();
    frame();
    EXPECT_EQ(focused(), "Canvas/pnGameOver/Card/btnReplay");
    tap("Return");
    frames(3);
    // Replay: the level again from its briefing.
    EXPECT_FALSE(active("Canvas/pnGameOver"));
    EXPECT_TRUE(active("Canvas/pnMission"));
}

TEST_F(KeyboardMenus, ATipTakesEnterButLeavesTheArrowsToTheAeroplane) {
    open_level(1);
    tap("Return");  // the briefing
    ASSERT_TRUE(active("Levels/Level01/Controls/Tutorial/Message1"));
    EXPECT_EQ(focused(), "Levels/Level01/Controls/Tutorial/Message1/btnOk");
    devices().key_down("Up");
    frames(10);
    EXPECT_GT(engine::engine().input().axis("Mouse Y"), 0) << "the arrows fly while a tip is up";
    EXPECT_EQ(focused(), "Levels/Level01/Controls/Tutorial/Message1/btnOk");
    devices().key_up("Up");
    tap("Return");
    EXPECT_FALSE(active("Levels/Level01/Controls/Tutorial/Message1"));
    // Space is a control in play: it never presses a panel's button.
    run_game(1.5);
    ASSERT_TRUE(active("Levels/Level01/Controls/Tutorial/Message2"));
    tap("Space");
    EXPECT_TRUE(active("Levels/Level01/Controls/Tutorial/Message2"));
}

}  // namespace
