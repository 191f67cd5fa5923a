// A small gameplay scene for the level-controller tests: the controller, the roster with
// empty level roots and spawn markers, the briefing, the panels and their buttons, and an
// ad facade on the scripted ad SDKs whose placements name one network each, so the log
// shows which placement was asked for ("VidoraInterstitial" = placement 0,
// "ApplovinInterstitial" = placement 1).
#pragma once

#include <memory>
#include <string>

#include "ads/ScriptedAds.h"
#include "support/engine_fixture.h"

class GameManager;
class LevelManager;

namespace progress_test {

struct PlayOptions {
    int levels = 8;            // roots in the roster (0: no roster object at all)
    int saved_level = 1;       // stored before the scene loads
    int saved_unlock = 1;
    bool respawn = true;
    bool with_player = true;
    bool test_level = false;
    int test_level_num = 1;
    bool with_ads = true;
    int mission_texts = 8;     // entries of the briefing's list
};

std::string GamePlayJson(const PlayOptions& o);

constexpr const char* kPlacement0 = "VidoraInterstitial";
constexpr const char* kPlacement1 = "ApplovinInterstitial";

class PlayTest : public skyrun_test::EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Stores the progress, builds "GamePlay" (with "LoadingScene" and "MainMenu" stand-ins)
    // and loads it; no frame has run yet.
    void Start(const PlayOptions& o = {});

    GameManager& gm();
    LevelManager& roster();
    std::string Label(const std::string& path);
    int SavedLevel();
    int SavedUnlock();
    double Now();
    std::string SceneName();
    // Game time of the first log line equal to `text` (-1 when none).
    double LoggedAt(const std::string& text);
    // Runs until `seconds` of game time have passed since now (1/60 s frames).
    void RunGame(double seconds);

    std::shared_ptr<ads::ScriptedAds> ads_;
};

}  // namespace progress_test
