/*
 * Drives the level-selection panel in the game's real menu scene: which buttons an unlock count
 * opens, how the two pages swap and slide, and how a chosen level reaches play. The fixture stores
 * the unlock count, loads the menu and clicks Play, and the tests then read the buttons, locks and
 * layout by their scene paths. One test builds a small scene of its own instead, to give each lock
 * its own picture. Choosing a level goes through the stored level number, then the loading scene,
 * then the level scene, one frame each.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui.h"
#include "frontend/LevelSelection.h"
#include "frontend/MainMenuUI.h"
#include "frontend_fixture.h"
#include "progress/LevelManager.h"
#include "progress/Preferences.h"

namespace {

constexpr int kLevels = 12;  // the game's levels: one button each

// The first six levels are on Page1 and the rest on Page2, so 6 gives ".../Page1/Level6" and 7
// gives ".../Page2/Level7".
std::string level_path(int n) {
    return "Canvas/LevelSelection/Page" + std::to_string(n <= 6 ? 1 : 2) + "/Level" + std::to_string(n);
}

class LevelSelectionTest : public frontend_test::FrontendTest {
protected:
    LevelSelectionTest() { use_game_scenes(); }
    // The unlock goes in before the load so the panel can see it when Play opens it. A test may
    // call this again with another count; the menu scene is then loaded afresh.
    void open(int unlocked) {
        Preferences::Instance()->LevelUnlock(unlocked);
        load("MainMenu");
        frame();
        click("Canvas/Mainmenu/btnPlay");
        frame();
    }
    engine::Button& button(int n) { return *obj(level_path(n)).get_component<engine::Button>(); }
    engine::GameObject& lock(int n) { return obj(level_path(n) + "/lock"); }
};

TEST_F(LevelSelectionTest, LocksTheButtonsAboveTheUnlockedLevel) {
    struct Case {
        int unlocked;
        int open_buttons;
    };
    // The last two rows are the ends of the range: 40 is more than there are levels and simply
    // opens all twelve, while 0 opens none, not even level 1.
    const Case cases[] = {{1, 1}, {5, 5}, {kLevels, kLevels}, {40, kLevels}, {0, 0}};
    for (const auto& c : cases) {
        open(c.unlocked);
        // Fetched again for each case, since open() has just loaded the scene anew.
        auto* panel = LevelSelection::instance.get();
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->levels.size(), static_cast<size_t>(kLevels));
        for (int n = 1; n <= kLevels; ++n) {
            SCOPED_TRACE("LevelUnlock " + std::to_string(c.unlocked) + ", level " + std::to_string(n));
            // The list counts from 0 and the levels from 1, so levels[0] must be the button at
            // Level1.
            EXPECT_EQ(panel->levels[n - 1].get(), &button(n)) << "levels are in level order";
            const bool open_one = n <= c.open_buttons;
            EXPECT_EQ(button(n).interactable, open_one);
            EXPECT_EQ(lock(n).active_self(), !open_one) << "a lock hides only on an open button";
            const auto& sprite = lock(n).get_component<engine::Image>()->sprite;
            if (!open_one) {
                EXPECT_EQ(sprite.name, "lock");
            }
        }
        // Tries the first locked button: with 5 unlocked that is Level6, and the press must be
        // refused. With all twelve open there is no next button to try.
        if (c.open_buttons < kLevels) {
            EXPECT_FALSE(engine::press_button(level_path(c.open_buttons + 1)));
        }
    }
}

TEST_F(LevelSelectionTest, EachLockedButtonCanHaveItsOwnLockPicture) {
    // Three JSON lists are built side by side, the buttons, their paths and their lock pictures,
    // so entry n of each belongs to level n. The comma goes before every entry but the first.
    std::string buttons, levels, sprites;
    for (int n = 1; n <= 8; ++n) {
        const std::string i = std::to_string(n);
        buttons += std::string(n > 1 ? "," : "") + R"({"name": "L)" + i +
                   R"(", "components": [{"type": "Button"}], "children": [{"name": "lock", "components": [{"type": "Image"}]}]})";
        levels += std::string(n > 1 ? "," : "") + "\"Panel/L" + i + "\"";
        sprites += std::string(n > 1 ? "," : "") + "\"lock_" + i + "\"";
    }
    // A common lockSprite is given as well, so the test shows that the per-level pictures win when
    // multipleLocks is on.
    add_scene_json("Eight", R"({"objects": [{"name": "Panel", "components": [{"type": "LevelSelection", "fields": {
        "levels": [)" + levels + R"(], "lockSprite": "lock", "multipleLocks": true,
        "multipleLockSprite": [)" + sprites + R"(]}}], "children": [)" + buttons + "]}]}");
    Preferences::Instance()->LevelUnlock(3);
    load("Eight");
    frame();
    for (int n = 1; n <= 8; ++n) {
        engine::GameObject& l = obj("Panel/L" + std::to_string(n) + "/lock");
        if (n <= 3) {
            EXPECT_FALSE(l.active_self()) << n;
        } else {
            // The picture goes by level number, not by how many locks are showing: with 3
            // unlocked, the first visible lock is level 4's and reads "lock_4".
            EXPECT_EQ(l.get_component<engine::Image>()->sprite.name, "lock_" + std::to_string(n)) << n;
            EXPECT_FALSE(obj("Panel/L" + std::to_string(n)).get_component<engine::Button>()->interactable) << n;
        }
    }
}

TEST_F(LevelSelectionTest, ChoosingALevelStoresItBeforeTheLoadingScreenAndPlaysIt) {
    open(kLevels);
    click(level_path(4));
    // No frame has run since the click, so the level was stored and flushed by the click itself,
    // ahead of the scene change.
    EXPECT_EQ(Preferences::Instance()->Level(), 4);
    EXPECT_EQ(static_cast<engine::MemoryPrefStore&>(engine::prefs()).flushed().at("level"), 4);
    EXPECT_EQ(scene_name(), "MainMenu") << "the load happens next frame";
    EXPECT_TRUE(eng().load_pending());
    EXPECT_TRUE(engine::platform().activity_indicator_running());
    EXPECT_EQ(engine::platform().activity_indicator_style(), engine::ActivityIndicatorStyle::Large);
    EXPECT_TRUE(MainMenuUI::instance->srcBtnClick->is_playing()) << "the menu's click";
    frame();
    EXPECT_EQ(scene_name(), "LoadingScene");
    frame();
    EXPECT_EQ(scene_name(), "GamePlay");
    EXPECT_TRUE(logged("level 4"));
    auto* roster = engine::find_first<LevelManager>();
    ASSERT_NE(roster, nullptr);
    // Guards the index below, where level 4 is entry 3.
    ASSERT_GE(roster->Levels.size(), 4u);
    EXPECT_TRUE(roster->Levels[3]->active_in_hierarchy()) << "level 4's content is what plays";
}

TEST_F(LevelSelectionTest, LeftAndRightShowExactlyOnePage) {
    open(kLevels);
    EXPECT_TRUE(active("Canvas/LevelSelection/Page1"));
    EXPECT_FALSE(active("Canvas/LevelSelection/Page2"));
    // A second round shows that the switch still works after both pages have been shown and hidden
    // once.
    for (int round = 0; round < 2; ++round) {
        click("Canvas/LevelSelection/btnRight");
        EXPECT_FALSE(active("Canvas/LevelSelection/Page1"));
        EXPECT_TRUE(active("Canvas/LevelSelection/Page2"));
        click("Canvas/LevelSelection/btnLeft");
        EXPECT_TRUE(active("Canvas/LevelSelection/Page1"));
        EXPECT_FALSE(active("Canvas/LevelSelection/Page2"));
    }
    // Leaves the panel while the second page is showing, so opening on the first page has to be a
    // real reset.
    click("Canvas/LevelSelection/btnRight");
    click("Canvas/LevelSelection/btnBack");
    click("Canvas/Mainmenu/btnPlay");
    EXPECT_TRUE(active("Canvas/LevelSelection/Page1")) << "the panel always opens on the first page";
    EXPECT_FALSE(active("Canvas/LevelSelection/Page2"));
}

TEST_F(LevelSelectionTest, TheShownPageSlidesInOnScreenAndBackPutsItAway) {
    open(kLevels);
    run_game(1.2);  // six staggered slides of 0.6 s
    const engine::UiRect screen{{0, 0}, {1280, 720}};
    std::vector<engine::UiRect> placed;
    for (int n = 1; n <= 6; ++n) {
        const engine::UiRect r = engine::layout_rect(obj(level_path(n)));
        EXPECT_TRUE(screen.contains(r.min) && screen.contains(r.max)) << n;
        // Two rectangles are apart when one ends before the other starts, across or down. Edges
        // that just touch do not count as overlap. Each button is compared with those placed
        // before it, which covers every pair.
        for (const auto& other : placed)
            EXPECT_TRUE(r.max.x <= other.min.x || r.min.x >= other.max.x || r.max.y <= other.min.y ||
                        r.min.y >= other.max.y)
                << "level " << n << " overlaps another button";
        placed.push_back(r);
    }
    click("Canvas/LevelSelection/btnRight");
    run_game(1.2);
    for (int n = 7; n <= kLevels; ++n) {
        const engine::UiRect r = engine::layout_rect(obj(level_path(n)));
        EXPECT_TRUE(screen.contains(r.min) && screen.contains(r.max)) << n;
    }
    click("Canvas/LevelSelection/btnBack");
    EXPECT_TRUE(active("Canvas/Mainmenu"));
    for (int n = 1; n <= kLevels; ++n) {
        const engine::UiRect r = engine::layout_rect(obj(level_path(n)));
        // Read straight after the click with no frame between, so the buttons are put back at once
        // rather than slid out. This includes the first page, which was hidden at the time.
        EXPECT_GE(r.min.x, 1280) << n << ": back off the right edge, ready to slide in again";
    }
}

}  // namespace
