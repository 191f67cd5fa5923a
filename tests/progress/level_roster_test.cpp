// The level roster: which level's content shows, where the player starts, the saved level
// brought into range.
#include <gtest/gtest.h>

#include "engine/core/math.h"
#include "gameplay_scene.h"
#include "progress/GameManager.h"
#include "progress/LevelGameManager.h"
#include "progress/LevelManager.h"
#include "progress/Preferences.h"

namespace progress_test {
namespace {

// Gives the roster tests two ways to look at the scene itself instead of at curLevel alone: which
// level root is active, and where the player stands. Both look objects up by path, so they depend
// on the names in the play scene.
class LevelRosterTest : public PlayTest {
protected:
    // Walks L1 up to LevelCount and returns the number of the active root, or 0 when none is
    // active. With L3 and L5 both active, found is already 3 when i reaches 5, so the expectation
    // fails and 5 is returned.
    int ActiveRoot() {
        int found = 0;
        for (int i = 1; i <= roster().LevelCount(); ++i)
            if (active("Levels/L" + std::to_string(i))) {
                EXPECT_EQ(found, 0) << "more than one level root active";
                found = i;
            }
        return found;
    }
    // Compares with small tolerances. The rotation check takes the absolute dot product because a
    // quaternion and its negative describe the same turn, so both 1 and -1 have to pass.
    void ExpectPlayerAt(const engine::vec3& pos, const engine::quat& rot) {
        const engine::Transform& t = obj("Player").transform();
        EXPECT_NEAR(glm::distance(t.position(), pos), 0.0f, 1e-4f);
        EXPECT_NEAR(std::abs(glm::dot(t.rotation(), rot)), 1.0f, 1e-5f);
    }
};

TEST_F(LevelRosterTest, LevelFiveTakesTheFifthMarkersPlaceAndShowsTheFifthRoot) {
    PlayOptions o;
    o.saved_level = 5;
    Start(o);
    EXPECT_EQ(ActiveRoot(), 0);  // nothing shows before the roster's start
    frame();
    EXPECT_EQ(roster().curLevel, 5);
    EXPECT_EQ(ActiveRoot(), 5);
    // The expected place is read from the marker, not written as numbers, so moving the marker in
    // the scene does not break the test.
    const engine::Transform& marker = obj("Spawns/S5").transform();
    ExpectPlayerAt(marker.position(), marker.rotation());
    EXPECT_TRUE(logged("level 5"));
}

struct StayCase {
    int level;
    bool respawn;
    bool with_player;
};

class PlayerStaysTest : public LevelRosterTest, public ::testing::WithParamInterface<StayCase> {};

TEST_P(PlayerStaysTest, ThePlayerKeepsTheScenesPlace) {
    const StayCase c = GetParam();
    PlayOptions o;
    // Level and unlock are set together, so the cases with level 6 have that level unlocked as
    // well as saved.
    o.saved_level = o.saved_unlock = c.level;
    o.respawn = c.respawn;
    o.with_player = c.with_player;
    Start(o);
    frame();
    // This is the pose the scene itself gives the player. If the scene's player is moved, these
    // numbers have to follow.
    ExpectPlayerAt({1, 2, 3}, engine::euler_to_quat({0, -45, 0}));
    EXPECT_EQ(ActiveRoot(), c.level);  // the level's content shows all the same
}

INSTANTIATE_TEST_SUITE_P(Table, PlayerStaysTest,
                         ::testing::Values(StayCase{1, true, true},     // levels 1 and 2 never move
                                           StayCase{2, true, true},     //   the player
                                           StayCase{6, false, true},    // respawn off
                                           StayCase{6, true, false}));  // no player wired

TEST_F(LevelRosterTest, TestModePlaysAndStoresTheTestLevel) {
    PlayOptions o;
    // The saved level differs from the test level, so 3 in the checks below can only come from
    // test mode, and the stored 6 must be overwritten.
    o.saved_level = 6;
    o.test_level = true;
    o.test_level_num = 3;
    Start(o);
    frame();
    EXPECT_EQ(roster().curLevel, 3);
    EXPECT_EQ(ActiveRoot(), 3);
    EXPECT_EQ(SavedLevel(), 3);
    EXPECT_TRUE(logged("level 3"));
    const engine::Transform& marker = obj("Spawns/S3").transform();
    ExpectPlayerAt(marker.position(), marker.rotation());
}

struct RangeCase {
    int saved;
    int played;
};

class SavedLevelRangeTest : public LevelRosterTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(SavedLevelRangeTest, ASavedLevelOutsideTheRosterPlaysTheNearestLevel) {
    const RangeCase c = GetParam();
    PlayOptions o;
    o.saved_level = c.saved;
    // With everything up to 8 unlocked, the unlock cannot be what holds the played level down;
    // only the roster's size can.
    o.saved_unlock = 8;
    Start(o);
    frame();
    EXPECT_EQ(roster().curLevel, c.played);
    EXPECT_EQ(ActiveRoot(), c.played);
    // The level brought into range is also written back, and the mission text below follows it,
    // not the odd number that was saved.
    EXPECT_EQ(SavedLevel(), c.played);
    EXPECT_EQ(Label("Canvas/pnMission/txt"), "Mission of level " + std::to_string(c.played));
    EXPECT_TRUE(logged("LevelManager: saved level " + std::to_string(c.saved) + " is outside 1..8, playing level " +
                       std::to_string(c.played)));
    EXPECT_TRUE(logged("level " + std::to_string(c.played)));
}

// 0 and 9 lie just outside the range 1..8, -4 and 1000 far outside; the low ones play 1 and the
// high ones play 8.
INSTANTIATE_TEST_SUITE_P(Table, SavedLevelRangeTest,
                         ::testing::Values(RangeCase{0, 1}, RangeCase{-4, 1}, RangeCase{9, 8}, RangeCase{1000, 8}));

TEST_F(LevelRosterTest, ATestLevelOutsideTheRosterPlaysTheNearestLevel) {
    PlayOptions o;
    o.test_level = true;
    // A test level goes through the same limit as a saved one, 11 becoming 8, but the log line
    // names it as a test level.
    o.test_level_num = 11;
    Start(o);
    frame();
    EXPECT_EQ(roster().curLevel, 8);
    EXPECT_EQ(ActiveRoot(), 8);
    EXPECT_EQ(SavedLevel(), 8);
    EXPECT_TRUE(logged("LevelManager: test level 11 is outside 1..8, playing level 8"));
}

TEST_F(LevelRosterTest, ALevelInRangeIsNeitherChangedNorLogged) {
    PlayOptions o;
    // 8 is the last level, so this also checks that the upper end of the range is included.
    o.saved_level = 8;
    Start(o);
    frame();
    for (const auto& line : log_texts()) EXPECT_EQ(line.find("LevelManager:"), std::string::npos) << line;
    EXPECT_EQ(SavedLevel(), 8);
}

TEST_F(LevelRosterTest, LevelGameManagerPausesTime) {
    Start();
    frame();
    auto& pauser = obj("Player").add_component<LevelGameManager>();
    pauser.pause();
    // No frame runs between the call and this check, so pause has to take effect at once.
    EXPECT_EQ(eng().time().scale, 0);
}

}  // namespace
}  // namespace progress_test
