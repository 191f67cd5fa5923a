// GameManager: the level controller of the gameplay scene. One play of the current level,
// from start to its end.
//
//   GameManager::instance->LevelComplete()   end as won (first ending wins; safe to repeat)
//   GameManager::instance->GameOver()        end as failed (first ending wins; safe to repeat)
//   gm->time = 200; gm->Timer();             the level's set-up starts the countdown once
//   GameManager::isTimerActive = true;       the briefing's close button lets it run down
//   GameManager::instance->t0 = false;       the truck's front trigger clears a goal flag
//   GameManager::FailBecause(LossCause::Crashed)  a fail source names why, as it fails
//   GameManager::RingPassed(ring)            a ring counts for this play's figures
//
// Why a play was lost: the first cause named in this play wins (a GameOver() with none
// named gives the generic one), and the game-over panel shows it. A completed play shows
// its figures: game time from the briefing's first close to the completion, the points
// earned since the level started (AeroplaneController::points runs on across levels) and,
// where the level has rings, the rings passed; and the level's best time, "New best" when
// this play set it (kept in the device store at once, see BestTimes).
//
// The restart key: the "Restart" button (R, the pad's Back) held for kRestartHoldSeconds of
// real time does what the panels' Restart button does (btn_Replay), in play, paused or at an
// end panel; never under an advert, which takes every key. A hold counts from a press made in
// this play, so a key still held through the reload does not restart again.
//
// `instance` is a weak reference: empty once the gameplay scene is gone. The number of
// levels is the length of the roster's `Levels` list; with no roster in the scene the
// unlock rule is skipped and the next button stays hidden.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace engine {
class Text;
}
class LevelManager;

// How the game-over panel words the cause of a loss.
namespace LossCause {
inline constexpr const char* TimeRanOut = "Time ran out";
inline constexpr const char* OutOfFuel = "Out of fuel";
inline constexpr const char* Crashed = "Crashed";
inline constexpr const char* FellInTheWater = "Fell in the water";
inline constexpr const char* HitABalloon = "Hit a balloon";
// Followed by ": 5 of 7" (brought, needed).
inline constexpr const char* NotEnoughRings = "Not enough rings";
// Any other fail of a level.
inline constexpr const char* MissionFailed = "Mission failed";
}  // namespace LossCause

class GameManager : public engine::Component {
public:
    static constexpr const char* kRestartButton = "Restart";
    static constexpr double kRestartHoldSeconds = 0.4;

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
    // The end panels' figures of this play (any may be left empty).
    engine::Ref<engine::Text> causeText;      // pnGameOver: why it was lost
    engine::Ref<engine::Text> timeTakenText;  // pnLevelComplete: "Time 1:23"
    engine::Ref<engine::Text> pointsText;     // "Points 40"
    engine::Ref<engine::Text> ringsText;      // "Rings 7 of 10"; hidden where the level has none
    engine::Ref<engine::Text> bestTimeText;   // "Best 1:15" or "New best 1:23"; hidden with no best
    engine::Ref<engine::Text> medalText;      // "Silver medal · Gold: beat 1:05.2"; hidden with no best

    // --- operations for other scripts ------------------------------------------------
    void LevelComplete();
    void GameOver();
    // One countdown step; reschedules itself every second until the level ends.
    void Timer();

    // Names why this play is being lost; only the first cause of a play counts. Nothing
    // without a level controller.
    static void FailBecause(const std::string& cause);
    // A ring passed in this play; passing the same ring again counts nothing more.
    static void RingPassed(const engine::GameObject& ring);
    // The briefing's first close of this play starts the play clock (until then it runs
    // from the level start).
    void StartPlayClock();

    // --- this play so far ------------------------------------------------------------
    const std::string& FailCause() const { return failCause; }  // "" while none is named
    // Game seconds on the play clock, up to the completion once completed.
    double PlaySeconds() const;
    bool PlayClockStarted() const { return playClockStarted; }
    int PointsThisLevel() const;
    int RingsPassed() const { return static_cast<int>(ringsPassed.size()); }
    bool WasRingPassed(const engine::GameObject& ring) const {
        return std::find(ringsPassed.begin(), ringsPassed.end(), &ring) != ringsPassed.end();
    }
    // Objects tagged "Ring" in the current level's root, shown or not (0 without a roster).
    int RingsInLevel() const;
    // "1:23" for 83.9 s: whole seconds, as a stopwatch shows them.
    static std::string ClockText(double seconds);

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
    // A player's course, not one of the game's levels: no unlock, no next level, its own best.
    bool PlaysCourse() const;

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

private:
    void NameCause(const std::string& cause);  // first one wins
    void ShowFigures();
    void KeepBestTime();  // offers this play as the level's best and shows the best
    void FollowRestartKey();

    std::string failCause;
    double playClockFrom = 0;
    bool playClockStarted = false;  // by the briefing's close
    double completedAt = -1;        // game time of the completion, -1 before
    int pointsAtStart = 0;
    std::vector<const engine::GameObject*> ringsPassed;  // compared only, never followed
    double restartHeldFor = -1;  // real seconds the restart key is held, -1 while not counting
    bool restarting = false;
};
