// GameManager: the level controller of the gameplay scene. One play of the current level,
// from start to its end.
//
//   GameManager::instance->LevelComplete()   end as won (first ending wins; safe to repeat)
//   GameManager::instance->GameOver()        end as failed (first ending wins; safe to repeat)
//   gm->time = 200; gm->Timer();             the level's set-up starts the countdown once
//   GameManager::isTimerActive = true;       the briefing's close button lets it run down
//   GameManager::instance->t0 = false;       the truck's front trigger clears a goal flag
//
// `instance` is a weak reference: empty once the gameplay scene is gone. The number of
// levels is the length of the roster's `Levels` list; with no roster in the scene the
// unlock rule is skipped and the next button stays hidden.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace engine {
class Text;
}
class LevelManager;

class GameManager : public engine::Component {
public:
    // --- scene fields, in declaration order ------------------------------------------
    engine::Ref<engine::GameObject> pnLevelComplete;
    engine::Ref<engine::GameObject> pnGamePlay;
    engine::Ref<engine::GameObject> pnGameOver;
    engine::Ref<engine::GameObject> pnPause;
    engine::Ref<engine::GameObject> nextButton;
    engine::Ref<engine::GameObject> pnPleaseWait;
    engine::Ref<LevelManager> levelManager;  // found by type at level start when not wired
    int LoadLevelfrompause = 0;
    engine::Ref<engine::Text> timer;  // countdown label
    int time = 0;                     // seconds left; set by the level's set-up
    int timertoCount = 0;
    bool isCompleted = false;
    bool isOver = false;
    engine::Ref<engine::GameObject> WinText;
    engine::Ref<engine::GameObject> losstext;
    static bool isTimerActive;  // whether a countdown step takes a second off
    bool isTimeUp = false;
    static engine::Ref<GameManager> instance;  // the controller of the loaded gameplay scene
    bool t1 = false, t2 = false, t3 = false, t0 = false, tFront = false, tBack = false;
    bool FinisheD = false;
    bool isFinish = false;
    engine::Ref<engine::Text> TimerTOPark;
    float endTime = 0;
    engine::Ref<engine::Text> CountDownText;
    int count = 3;
    int CarCount = 0;

    // --- operations for other scripts ------------------------------------------------
    void LevelComplete();
    void GameOver();
    // One countdown step; reschedules itself every second until the level ends.
    void Timer();

    // --- button handlers -------------------------------------------------------------
    void btn_pause();
    void btn_resume();
    void btn_Replay();
    void btn_Next();
    void btn_MainMenu();
    void btn_moreFun();
    void Blast();

    // The number of levels (length of the roster's list), or 0 with no roster.
    int LevelCount() const;

    // --- timed routines --------------------------------------------------------------
    engine::Routine waitlevelComplete();
    engine::Routine waitGameOver();
    engine::Routine lateMenuGo();
    engine::Routine Countdown();
    engine::Routine CheckTimeToFinisheD();

    // --- hooks -----------------------------------------------------------------------
    void on_create() override;
    void on_start() override;
    void on_frame() override;
};
