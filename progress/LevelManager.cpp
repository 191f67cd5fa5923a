/*
 * Settles which level is played, then uses its number to place the player and switch on that
 * level's root. The order in on_start matters, since spawn and root are both looked up from
 * curLevel. A saved number outside the roster is moved to the nearest real level and written back.
 */
#include "progress/LevelManager.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/fx/mini_map.h"
#include "progress/Preferences.h"

int LevelManager::ClampLevel(int level, const char* what) const {
    const int levels = LevelCount();
    // An empty roster has no range, so the number passes unchanged. With 12 levels, 0 becomes 1
    // and 15 becomes 12.
    if (levels == 0 || (level >= 1 && level <= levels)) return level;
    const int settled = level < 1 ? 1 : levels;
    // Only an altered store or a roster shorter than the level buttons gets here; play
    // the nearest real level instead of reading past the lists.
    engine::log_warning("LevelManager: " + std::string(what) + " " + std::to_string(level) + " is outside 1.." +
                std::to_string(levels) + ", playing level " + std::to_string(settled));
    return settled;
}

int LevelManager::SettleSavedLevel() {
    if (course) return 1;
    auto saved = Preferences::Instance();
    const int level = saved->Level();
    const int settled = ClampLevel(level, "saved level");
    if (settled != level) saved->Level(settled);
    return settled;
}

void LevelManager::on_start() {
    // 1. The level to play.
    if (course) {
        curLevel = 1;
    } else if (testLevel) {
        curLevel = ClampLevel(testLevelNum, "test level");
        // This replaces the saved level, so the test level remains the saved one after testLevel
        // is switched off.
        Preferences::Instance()->Level(curLevel);
    } else {
        curLevel = SettleSavedLevel();
    }
    // Level 3 gives index 2. A number below 1, possible only with an empty roster, gives
    // Levels.size(), which the root check below rejects.
    const size_t index = curLevel >= 1 ? static_cast<size_t>(curLevel - 1) : Levels.size();

    // 2. The player: levels 1 and 2 start where the scene put it.
    if (Player && respawnPlayer && curLevel != 1 && curLevel != 2 && index < playerSpawns.size()) {
        // A spawn list that is too short or has an empty entry leaves the player where the scene
        // put it.
        if (engine::GameObject* spawn = playerSpawns[index].get()) {
            engine::Transform& player = Player->transform();
            player.set_position(spawn->transform().position());
            player.set_rotation(spawn->transform().rotation());
        }
    }

    // 3. This level's content only.
    if (index < Levels.size())
        if (engine::GameObject* root = Levels[index].get()) root->set_active(true);

    if (!course) engine::log("level " + std::to_string(Preferences::Instance()->Level()));
}

SKYRUN_COMPONENT(LevelManager) {
    t.field("Levels", &LevelManager::Levels);
    t.field("Player", &LevelManager::Player);
    t.field("respawnPlayer", &LevelManager::respawnPlayer);
    t.field("playerSpawns", &LevelManager::playerSpawns);
    t.field("curLevel", &LevelManager::curLevel);
    t.field("testLevel", &LevelManager::testLevel);
    t.field("testLevelNum", &LevelManager::testLevelNum);
    t.field("Map", &LevelManager::Map);
    t.field("course", &LevelManager::course);
}
