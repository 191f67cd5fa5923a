// The "GamePlay" skeleton: twelve level roots from their own files, each with its spawn
// marker and its mission text, and the shared HUD wired to the level controller.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_loader.h"
#include "engine/fx/camera.h"
#include "levels/gameplay_fixture.h"
#include "progress/GameManager.h"
#include "progress/LevelManager.h"
#include "progress/MissionAI.h"
#include "progress/MissionUI.h"

namespace levels_test {
namespace {

class SkeletonTest : public GamePlayTest {};

TEST_F(SkeletonTest, HoldsTwelveLevelsEachWithASpawnAndAMissionText) {
    StartLevel(1, 1);
    auto* roster = engine::find_first<LevelManager>();
    ASSERT_NE(roster, nullptr);
    ASSERT_EQ(roster->Levels.size(), 12u);
    ASSERT_EQ(roster->playerSpawns.size(), 12u);
    auto* briefing = engine::find_first<MissionUI>();
    ASSERT_NE(briefing, nullptr);
    ASSERT_EQ(briefing->missions.size(), 12u);
    for (int n = 1; n <= 12; ++n) {
        SCOPED_TRACE(n);
        engine::GameObject* root = roster->Levels[n - 1].get();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root, find(L(n)));
        EXPECT_EQ(root->parent(), find("Levels"));
        ASSERT_NE(roster->playerSpawns[n - 1].get(), nullptr);
        EXPECT_EQ(roster->playerSpawns[n - 1].get(), find(L(n, "Spawn")));
        EXPECT_EQ(roster->playerSpawns[n - 1]->parent(), root);
        EXPECT_GT(briefing->missions[n - 1].size(), 20u);
        // Only the level being played is active.
        EXPECT_EQ(root->active_self(), n == 1);
    }
    EXPECT_FALSE(roster->respawnPlayer);
    EXPECT_EQ(MissionAI::instance->mission, Mission::Mission2);
}

// Each level started from the store: its root alone active, its briefing text shown, and
// the countdown held until the briefing closes.
class SkeletonLevelTest : public GamePlayTest, public ::testing::WithParamInterface<int> {};

TEST_P(SkeletonLevelTest, StartsThatLevelWithItsBriefing) {
    const int n = GetParam();
    StartLevel(n, n);
    for (int k = 1; k <= 12; ++k) EXPECT_EQ(active(L(k)), k == n) << k;
    EXPECT_TRUE(active("Canvas/pnMission"));
    auto* briefing = engine::find_first<MissionUI>();
    EXPECT_EQ(label("Canvas/pnMission/Card/txtMission"), briefing->missions[n - 1]);
    run(3.0);
    EXPECT_EQ(label("Canvas/pnGamePlay/TimerBox/timer"), "200");
    CloseBriefing();
    EXPECT_FALSE(active("Canvas/pnMission"));
    run(3.5);
    EXPECT_EQ(label("Canvas/pnGamePlay/TimerBox/timer"), "197");
    // Every level brings a camera of its own that the renderer picks before the fallback.
    bool own_camera = false;
    for (auto* cam : engine::find_all<engine::Camera>())
        if (cam->enabled() && cam->game_object().name != "FallbackCamera") own_camera = true;
    EXPECT_TRUE(own_camera);
    EXPECT_FALSE(logged("Game Over Fun"));
}

INSTANTIATE_TEST_SUITE_P(AllLevels, SkeletonLevelTest, ::testing::Range(1, 13));

TEST_F(SkeletonTest, TheHudButtonsReachTheLevelController) {
    StartLevel(2, 2);
    CloseBriefing();
    run(1.0);
    click("Canvas/pnGamePlay/btnPause");
    EXPECT_TRUE(active("Canvas/pnPause"));
    EXPECT_EQ(engine::time().scale, 0);
    click("Canvas/pnPause/Card/btnResume");
    EXPECT_FALSE(active("Canvas/pnPause"));
    EXPECT_EQ(engine::time().scale, 1);
    click("Canvas/pnGamePlay/btnBriefing");
    EXPECT_TRUE(active("Canvas/pnMission"));
    EXPECT_EQ(engine::time().scale, 0);
    CloseBriefing();
    GameManager::instance->LevelComplete();
    run(0.5);
    EXPECT_TRUE(active("Canvas/pnLevelComplete"));
    EXPECT_TRUE(active("Canvas/pnLevelComplete/Card/nextButton"));
    click("Canvas/pnLevelComplete/Card/nextButton");
    EXPECT_EQ(Stored("level"), 3);
}

}  // namespace
}  // namespace levels_test
