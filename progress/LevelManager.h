// LevelManager: the level roster of the gameplay scene. Before its first frame it picks
// the level to play, moves the player to that level's spawn marker and activates that
// level's root object. The length of `Levels` is the number of levels of the whole game.
//
//   roster->Levels.size()       the number of levels (GameManager's unlock rule, next button)
//   roster->SettleSavedLevel()  brings a saved Level outside 1..number of levels into that
//                               range (saved and logged); idempotent, cheap
//   roster->course              the roster holds a player's course alone: it plays as level 1
//                               of 1, and the saved level and unlock are never read or written
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace engine {
class MiniMap;
}

class LevelManager : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> Levels;  // root of each level; entry 0 is level 1
    engine::Ref<engine::GameObject> Player;               // may be left empty
    bool respawnPlayer = false;
    std::vector<engine::Ref<engine::GameObject>> playerSpawns;  // indexed like Levels
    int curLevel = 0;
    bool testLevel = false;
    int testLevelNum = 1;
    engine::Ref<engine::MiniMap> Map;  // nothing reads it
    bool course = false;

    int LevelCount() const { return static_cast<int>(Levels.size()); }

    // The saved Level, brought into 1..LevelCount() first when it lies outside (the
    // corrected value is saved and a line logged). With an empty roster it is returned as
    // it stands.
    int SettleSavedLevel();

    void on_start() override;

private:
    // `level` clamped into 1..LevelCount(); logs when it had to move.
    int ClampLevel(int level, const char* what) const;
};
