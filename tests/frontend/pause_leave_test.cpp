// The pause panel asks before leaving a level for the menu: No (the first choice, and Esc)
// stays paused in the level, Yes goes to the menu; replaying a level reads "Restart".
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/input/player_devices.h"
#include "frontend_fixture.h"
#include "progress/GameManager.h"
#include "progress/Preferences.h"

namespace {

const std::string kLeave = "Canvas/pnPause/Leave";

class PauseLeave : public frontend_test::FrontendTest {
protected:
    PauseLeave() {
        use_game_scenes();
        // Made before any scene loads, so the player's devices follow every frame and tap() goes
        // the way a real key does.
        devices();
    }
    // The order of keys matters: the level opens on its briefing, whose close button has focus, so
    // Return must dismiss it before Escape can reach the game as a pause.
    void open_paused_level(int level) {
        Preferences::Instance()->LevelUnlock(12);
        Preferences::Instance()->Level(level);
        load("GamePlay");
        frames(3);
        tap("Return");  // the briefing
        tap("Escape");  // pause
        ASSERT_TRUE(active("Canvas/pnPause"));
    }
};

TEST_F(PauseLeave, MenuAsksAndNoOrEscStaysPausedInTheLevel) {
    open_paused_level(2);
    EXPECT_FALSE(active(kLeave));
    click("Canvas/pnPause/Card/btnMainMenu");
    frame();
    ASSERT_TRUE(active(kLeave));
    EXPECT_EQ(label(kLeave + "/Card/Question"), "Leave the level? Your progress in this level is lost.");
    EXPECT_EQ(focused(), kLeave + "/Card/btnNo");

    struct Answer {
        const char* what;
        std::function<void()> give;
    };
    const Answer answers[] = {
        {"Esc", [&] { tap("Escape"); }},
        {"Enter on No", [&] { tap("Return"); }},
        {"P (Resume's key belongs to the panel under the question)", [&] { tap("P"); }},
    };
    for (const Answer& a : answers) {
        // Esc and Enter each close the question, so the next answer needs it opened again; on the
        // first pass it is still up from the click above.
        if (!active(kLeave)) {
            click("Canvas/pnPause/Card/btnMainMenu");
            frame();
        }
        a.give();
        // Sixty frames leave room for a wrongly started scene change to show up in the scene check
        // below.
        frames(60);
        // Only the third entry starts with "P " (the space included), so the question should stay
        // up for P and be gone after the other two.
        const bool p_key = std::string(a.what).rfind("P ", 0) == 0;
        EXPECT_EQ(active(kLeave), p_key) << a.what;
        EXPECT_TRUE(active("Canvas/pnPause")) << a.what;
        EXPECT_EQ(engine::time().scale, 0) << a.what;
        EXPECT_EQ(scene_name(), "GamePlay") << a.what;
    }
    // Resuming takes the question away: the next pause starts without it.
    tap("Escape");
    // P left the question open, so the first Escape answered No and this second one resumes; the
    // third, below, pauses afresh.
    tap("Escape");
    EXPECT_FALSE(active(kLeave));
    tap("Escape");
    ASSERT_TRUE(active("Canvas/pnPause"));
    EXPECT_FALSE(active(kLeave));
    EXPECT_EQ(focused(), "Canvas/pnPause/Card/btnResume");
}

TEST_F(PauseLeave, YesLeavesForTheMenuByKeys) {
    open_paused_level(2);
    tap("Left");  // from Resume to the menu button
    tap("Left");
    ASSERT_EQ(focused(), "Canvas/pnPause/Card/btnMainMenu");
    tap("Return");
    ASSERT_TRUE(active(kLeave));
    // The question opens with focus on No, and Yes sits to its left.
    tap("Left");
    ASSERT_EQ(focused(), kLeave + "/Card/btnYes");
    tap("Return");
    frames(90);
    EXPECT_EQ(scene_name(), "MainMenu");
}

TEST_F(PauseLeave, ReplayingALevelReadsRestartOnEveryPanel) {
    open_paused_level(2);
    // Only the pause panel is up here; the labels of the other two are read without ending the
    // level.
    for (const char* panel : {"pnPause", "pnLevelComplete", "pnGameOver"})
        EXPECT_EQ(label(std::string("Canvas/") + panel + "/Card/btnReplay/Label"), "Restart") << panel;
}

}  // namespace
