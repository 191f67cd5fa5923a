/*
 * Fills the briefing and objective labels with the same text, then switches between a halted game
 * with the panel up and a running one with it down. Level start shows the panel without changing
 * the time scale; here that is left to the two button handlers.
 */
#include "progress/MissionUI.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/ui/text.h"
#include "progress/GameManager.h"
#include "progress/LevelManager.h"
#include "progress/Preferences.h"
#include "progress/SceneSteps.h"

void MissionUI::on_start() {
    ShowObject(panelMission);
    // The roster may start after us; settle the saved level first so both read the same.
    int level = Preferences::Instance()->Level();
    if (LevelManager* roster = engine::find_first<LevelManager>()) level = roster->SettleSavedLevel();
    // Levels count from 1, so level 3 reads missions[2]. Level 0 would pass the size test and
    // index -1, hence the lower bound.
    const bool listed = level >= 1 && static_cast<size_t>(level) <= missions.size();
    const std::string mission = listed ? missions[level - 1] : std::string();
    if (engine::Text* label = txtMission.get()) label->text = mission;
    if (engine::Text* label = txtObjective.get()) label->text = mission;
}

void MissionUI::btnCloseBriefing() {
    HideObject(panelMission);
    engine::set_time_scale(1);
    // Static, so it is set even with no controller in the scene.
    GameManager::isTimerActive = true;
    if (GameManager* gm = GameManager::instance.get()) gm->StartPlayClock();
}

void MissionUI::btnOpenBriefing() {
    ShowObject(panelMission);
    engine::set_time_scale(0);
}

SKYRUN_COMPONENT(MissionUI) {
    t.field("txtMission", &MissionUI::txtMission);
    t.field("txtObjective", &MissionUI::txtObjective);
    t.field("panelMission", &MissionUI::panelMission);
    t.field("missions", &MissionUI::missions);
    t.op("btnCloseBriefing", &MissionUI::btnCloseBriefing);
    t.op("btnOpenBriefing", &MissionUI::btnOpenBriefing);
}
