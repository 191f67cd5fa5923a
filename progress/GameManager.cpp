/*
 * Runs one play from scene start to end panel: it counts the clock down, gathers the cause of a
 * failure, the rings and the points, and serves the pause, replay, next and menu buttons.
 * LevelComplete() and GameOver() each latch a flag, and whichever comes first starts its panel
 * routine; the other then starts none. Other components reach it through the static instance. The
 * completion routine also unlocks the next level and offers the time as a best.
 */
#include "progress/GameManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ads/KorvexSdk.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/ui/text.h"
#include "engine/ui/tip_band.h"
#include "engine/ui/ui_focus.h"
#include "progress/BestTimes.h"
#include "progress/CourseBests.h"
#include "progress/CourseRun.h"
#include "progress/LevelManager.h"
#include "progress/Medals.h"
#include "progress/MissionUI.h"
#include "progress/Preferences.h"
#include "progress/SceneSteps.h"
#include "vehicles/AeroplaneController.h"

// Static, so it outlives a scene load and on_start must clear it. While it is false Timer() keeps
// rescheduling itself but takes no seconds off.
bool GameManager::isTimerActive = false;
engine::Ref<GameManager> GameManager::instance;

namespace {

void ShowAdvert(int sequence) {
    if (KorvexSdk* ads = KorvexSdk::Instance()) ads->ShowSequence(sequence);
}

void SetLabel(const engine::Ref<engine::Text>& label, const std::string& text) {
    if (engine::Text* t = label.get()) t->text = text;
}

void SetLabelShown(const engine::Ref<engine::Text>& label, bool shown) {
    if (engine::Text* t = label.get()) t->game_object().set_active(shown);
}

// An end panel's words stand alone: the level's tips (a gate's message, a rock-slide warning
// shown in the same moment) and a briefing still open go with the ending.
void CloseTips() {
    for (engine::TipBand* band : engine::find_all<engine::TipBand>()) band->close_all();
    if (MissionUI* briefing = engine::find_first<MissionUI>()) HideObject(briefing->panelMission);
}

// Counts the root itself as well as its descendants at every depth.
int CountTagged(const engine::GameObject& root, const std::string& tag) {
    int n = root.tag == tag ? 1 : 0;
    for (const auto& child : root.children()) n += CountTagged(*child, tag);
    return n;
}

}  // namespace

void GameManager::on_create() {
    instance = this;
    if (KorvexSdk* ads = KorvexSdk::Instance()) ads->HideBanner();
}

void GameManager::on_start() {
    isTimerActive = false;
    // btn_pause() and a completed level leave the time scale at 0, and btn_Replay() loads the next
    // scene without restoring it. Without this line the new play would start frozen.
    engine::set_time_scale(1);
    engine::set_audio_paused(false);
    HideObject(pnPleaseWait);
    // A roster wired in the scene wins; the search is only for scenes without one.
    if (!levelManager) levelManager = engine::find_first<LevelManager>();
    // Before anything reads the saved level for this play.
    if (levelManager) levelManager->SettleSavedLevel();
    HideObject(losstext);
    // The figures of this play start here; the briefing's close restarts the clock.
    playClockFrom = engine::time().now;
    // The controller's points are a running total, so a play's own are the difference: 120 at the
    // start and 150 now make 30.
    pointsAtStart = AeroplaneController::points;
    ShowAdvert(1);
}

void GameManager::on_frame() {
    FollowRestartKey();
    if (FinisheD) return;
    if (t0 && t1 && t2 && t3 && tFront && tBack) {
        engine::log("GameOver hogae hy");
        if (CarCount == 2) engine::log("GameOver hogae hy");
    }
}

// Restarts once the button has been held for kRestartHoldSeconds. A restartHeldFor of -1 means no
// hold is being counted.
void GameManager::FollowRestartKey() {
    const engine::Input& in = engine::Engine::current().input();
    // An advert takes every key: a hold there is no hold, and it counts afresh afterwards.
    if (restarting || !in.button(kRestartButton) || engine::key_overlay_up()) {
        restartHeldFor = -1;
        return;
    }
    // A hold begins only with a fresh press. A button still down after an advert stays at -1 until
    // it is let go and pressed again.
    if (in.button_down(kRestartButton)) restartHeldFor = 0;
    if (restartHeldFor < 0) return;
    // Real time: the pause panel and the level-complete panel stop the game's clock.
    restartHeldFor += engine::time().unscaled_delta;
    // The tiny margin absorbs rounding in the summed frame times, which could otherwise cost one
    // more frame.
    if (restartHeldFor + 1e-9 < kRestartHoldSeconds) return;
    // Stays set, so btn_Replay() is not called again on the frames before the scene changes.
    restarting = true;
    btn_Replay();
}

int GameManager::LevelCount() const { return levelManager ? levelManager->LevelCount() : 0; }

bool GameManager::PlaysCourse() const { return levelManager && levelManager->course; }

// Reschedules itself each second until the play has ended. From time = 1 with the clock active,
// one tick shows "0" and the next fails the play. After a completed level the tick still calls
// GameOver(), which sets isOver but opens no panel.
void GameManager::Timer() {
    if (time < 1 || isOver || isCompleted) {
        // Named before GameOver(), which would otherwise fill in its general cause first.
        if (time < 1 && !isCompleted) NameCause(LossCause::TimeRanOut);
        SetLabel(timer, "0");
        GameOver();
        return;
    }
    if (isTimerActive) {
        --time;
        SetLabel(timer, std::to_string(time));
    }
    invoke(1.0, &GameManager::Timer);
}

// Does nothing when no manager is present, so callers need not check for one.
void GameManager::FailBecause(const std::string& cause) {
    if (GameManager* gm = instance.get()) gm->NameCause(cause);
}

// The first cause wins; a later one in the same play is ignored.
void GameManager::NameCause(const std::string& cause) {
    if (failCause.empty()) failCause = cause;
}

void GameManager::RingPassed(const engine::GameObject& ring) {
    GameManager* gm = instance.get();
    if (!gm || gm->isCompleted || gm->isOver) return;
    auto& passed = gm->ringsPassed;
    // Rings are told apart by address, so one reported by both the vehicle's controller and
    // CourseRun counts once.
    if (std::find(passed.begin(), passed.end(), &ring) == passed.end()) passed.push_back(&ring);
}

void GameManager::StartPlayClock() {
    // Only the first call moves the start. If none comes, the time set in on_start stands.
    if (playClockStarted || isCompleted || isOver) return;
    playClockStarted = true;
    playClockFrom = engine::time().now;
}

double GameManager::PlaySeconds() const {
    // A completedAt below zero means the play is still going. Once set it freezes the result, so
    // the panel and the best time use the same moment.
    const double until = completedAt >= 0 ? completedAt : engine::time().now;
    return std::max(0.0, until - playClockFrom);
}

int GameManager::PointsThisLevel() const { return AeroplaneController::points - pointsAtStart; }

int GameManager::RingsInLevel() const {
    const LevelManager* roster = levelManager.get();
    // Levels count from 1 and the array from 0: level 3 is Levels[2]. A level outside the roster
    // has no rings.
    if (!roster || roster->curLevel < 1 || roster->curLevel > roster->LevelCount()) return 0;
    const engine::GameObject* root = roster->Levels[static_cast<size_t>(roster->curLevel - 1)].get();
    return root ? CountTagged(*root, "Ring") : 0;
}

// Whole seconds, rounded down: 61.9 gives "1:01", 125 gives "2:05", and a negative time gives
// "0:00".
std::string GameManager::ClockText(double seconds) {
    const long whole = static_cast<long>(std::floor(std::max(0.0, seconds)));
    const long s = whole % 60;
    return std::to_string(whole / 60) + (s < 10 ? ":0" : ":") + std::to_string(s);
}

void GameManager::ShowFigures() {
    SetLabel(timeTakenText, "Time " + ClockText(PlaySeconds()));
    SetLabel(pointsText, "Points " + std::to_string(PointsThisLevel()));
    const int rings = RingsInLevel();
    // Rings passed count even where none are tagged under the level: 3 passed then reads "Rings
    // 3". With 4 tagged and 5 passed it reads "Rings 5 of 5", never more than the total.
    const bool hasRings = rings > 0 || RingsPassed() > 0;
    SetLabelShown(ringsText, hasRings);
    if (hasRings)
        SetLabel(ringsText, "Rings " + std::to_string(RingsPassed()) +
                                (rings > 0 ? " of " + std::to_string(std::max(rings, RingsPassed())) : ""));
}

void GameManager::KeepBestTime() {
    // A course keeps its own best under its hash, never a level's.
    const CourseRun* course = PlaysCourse() ? engine::find_first<CourseRun>() : nullptr;
    // Without a CourseRun there is no hash to keep the time under, and offering it to a level
    // would mix the two records.
    if (PlaysCourse() && !course) {
        SetLabelShown(bestTimeText, false);
        return;
    }
    // The level on screen: the roster's, or the saved one where the scene has no roster.
    const int level = levelManager ? levelManager->curLevel : Preferences::Instance()->Level();
    const BestTimes::Offered offered = course ? CourseBests::Offer(course->hash, PlaySeconds(), PointsThisLevel())
                                              : BestTimes::offer(level, PlaySeconds(), PointsThisLevel());
    const std::optional<double> reference =
        course ? CourseBests::Autopilot(course->hash) : Medals::ReferenceTime(level);
    SetLabelShown(bestTimeText, offered.best.has_value());
    // offered.best is the new best or the one that still stands, so a slower play shows "Best"
    // with the old time.
    if (offered.best)
        SetLabel(bestTimeText, (offered.newBest ? "New best " : "Best ") + ClockText(offered.best->seconds));
    SetLabelShown(medalText, offered.best.has_value());
    if (offered.best) SetLabel(medalText, Medals::Line(offered.best->seconds, reference));
}

// completedAt is taken here, before the routine runs, so nothing the ending does adds to the time.
// If the play had already failed, the flag is still set but no panel opens.
void GameManager::LevelComplete() {
    if (isCompleted) return;
    isCompleted = true;
    completedAt = engine::time().now;
    engine::log("Level Complete Fun");
    if (!isOver) start_routine(waitlevelComplete());
}

void GameManager::GameOver() {
    if (isOver) return;
    isOver = true;
    // A fail that named no cause of its own.
    NameCause(LossCause::MissionFailed);
    engine::log("Game Over Fun");
    if (!isCompleted) start_routine(waitGameOver());
}

// Everything on the panel is filled in before it is shown. Time stops last, after the short wait
// and the advert.
engine::Routine GameManager::waitlevelComplete() {
    engine::log("Level Complete");
    // Without a roster there is no number of levels: nothing to unlock, nowhere to go next.
    const int levels = LevelCount();
    if (levelManager && !PlaysCourse()) {
        // Only finishing the highest unlocked level opens another: level 5 with 5 unlocked of 12
        // opens 6. Replaying level 3 changes nothing, nor does finishing level 12.
        auto saved = Preferences::Instance();
        if (saved->Level() == saved->LevelUnlock() && saved->LevelUnlock() < levels)
            Preferences::Instance()->LevelUnlock(saved->LevelUnlock() + 1);
    }
    HideObject(pnGamePlay);
    CloseTips();
    ShowFigures();
    KeepBestTime();
    ShowObject(pnLevelComplete);
    // Next is hidden without a roster, on a course and on the last level, where there is nowhere
    // to go.
    if (!levelManager || PlaysCourse() || Preferences::Instance()->Level() >= levels) HideObject(nextButton);
    co_await engine::wait_seconds(0.25);
    ShowAdvert(0);
    engine::set_time_scale(0);
}

engine::Routine GameManager::waitGameOver() {
    // GameOver() names a general cause before it starts this routine, so the label does not depend
    // on the failing code having named one.
    SetLabel(causeText, failCause);
    ShowObject(pnGameOver);
    HideObject(pnGamePlay);
    CloseTips();
    co_await engine::wait_seconds(2.0);
    // The level keeps running behind the panel.
    ShowAdvert(0);
}

void GameManager::btn_pause() {
    engine::set_time_scale(0);
    HideObject(pnGamePlay);
    ShowObject(pnPause);
    ShowAdvert(0);
}

void GameManager::btn_resume() {
    engine::set_time_scale(1);
    ShowObject(pnGamePlay);
    HideObject(pnPause);
}

// The saved level is left alone, which is what sets a replay apart from btn_Next().
void GameManager::btn_Replay() { engine::load_scene("LoadingScene"); }

void GameManager::btn_Next() {
    if (PlaysCourse()) return;
    auto saved = Preferences::Instance();
    // On the last level the number stays put, so it cannot run past the roster.
    if (saved->Level() < LevelCount()) saved->Level(saved->Level() + 1);
    ShowObject(pnPleaseWait);
    engine::load_scene("LoadingScene");
}

void GameManager::btn_MainMenu() {
    // Restored before the routine starts, since the menu can be chosen from a panel that stopped
    // time and lateMenuGo() waits half a second.
    engine::set_time_scale(1);
    start_routine(lateMenuGo());
}

engine::Routine GameManager::lateMenuGo() {
    ShowObject(pnPleaseWait);
    // Leaves the wait panel on screen for a moment before the load begins.
    co_await engine::wait_seconds(0.5);
    engine::load_scene("MainMenu");
}

void GameManager::btn_moreFun() {}

void GameManager::Blast() {}

engine::Routine GameManager::Countdown() {
    co_await engine::wait_seconds(1.0);
    --count;
}

engine::Routine GameManager::CheckTimeToFinisheD() {
    co_await engine::wait_seconds(4.0);
    if (isFinish) engine::log("gameover car parked");
}

// The bookkeeping of a single play, such as failCause, ringsPassed, completedAt and
// restartHeldFor, is not registered here.
SKYRUN_COMPONENT(GameManager) {
    t.field("pnLevelComplete", &GameManager::pnLevelComplete);
    t.field("pnGamePlay", &GameManager::pnGamePlay);
    t.field("pnGameOver", &GameManager::pnGameOver);
    t.field("pnPause", &GameManager::pnPause);
    t.field("nextButton", &GameManager::nextButton);
    t.field("pnPleaseWait", &GameManager::pnPleaseWait);
    t.field("levelManager", &GameManager::levelManager);
    t.field("LoadLevelfrompause", &GameManager::LoadLevelfrompause);
    t.field("timer", &GameManager::timer);
    t.field("time", &GameManager::time);
    t.field("timertoCount", &GameManager::timertoCount);
    t.field("isCompleted", &GameManager::isCompleted);
    t.field("isOver", &GameManager::isOver);
    t.field("WinText", &GameManager::WinText);
    t.field("losstext", &GameManager::losstext);
    t.field("isTimeUp", &GameManager::isTimeUp);
    t.field("t1", &GameManager::t1);
    t.field("t2", &GameManager::t2);
    t.field("t3", &GameManager::t3);
    t.field("t0", &GameManager::t0);
    t.field("tFront", &GameManager::tFront);
    t.field("tBack", &GameManager::tBack);
    t.field("FinisheD", &GameManager::FinisheD);
    t.field("isFinish", &GameManager::isFinish);
    t.field("TimerTOPark", &GameManager::TimerTOPark);
    t.field("endTime", &GameManager::endTime);
    t.field("CountDownText", &GameManager::CountDownText);
    t.field("count", &GameManager::count);
    t.field("CarCount", &GameManager::CarCount);
    t.field("causeText", &GameManager::causeText);
    t.field("timeTakenText", &GameManager::timeTakenText);
    t.field("pointsText", &GameManager::pointsText);
    t.field("ringsText", &GameManager::ringsText);
    t.field("bestTimeText", &GameManager::bestTimeText);
    t.field("medalText", &GameManager::medalText);
    t.op("LevelComplete", &GameManager::LevelComplete);
    t.op("GameOver", &GameManager::GameOver);
    t.op("Timer", &GameManager::Timer);
    t.op("btn_pause", &GameManager::btn_pause);
    t.op("btn_resume", &GameManager::btn_resume);
    t.op("btn_Replay", &GameManager::btn_Replay);
    t.op("btn_Next", &GameManager::btn_Next);
    t.op("btn_MainMenu", &GameManager::btn_MainMenu);
    t.op("btn_moreFun", &GameManager::btn_moreFun);
    t.op("Blast", &GameManager::Blast);
}
