/*
 * Shows or hides one question panel and hands a Yes to the level controller's menu handler.
 */
#include "progress/LeaveConfirm.h"

#include "engine/core/registry.h"
#include "progress/GameManager.h"
#include "progress/SceneSteps.h"

SKYRUN_COMPONENT(LeaveConfirm) {
    t.field("panel", &LeaveConfirm::panel);
    t.op("Ask", &LeaveConfirm::Ask);
    t.op("Yes", &LeaveConfirm::Yes);
    t.op("No", &LeaveConfirm::No);
}

void LeaveConfirm::Ask() { ShowObject(panel); }

void LeaveConfirm::Yes() {
    // The question closes even when there is no level controller to go to the menu.
    HideObject(panel);
    if (GameManager* gm = GameManager::instance.get()) gm->btn_MainMenu();
}

void LeaveConfirm::No() { HideObject(panel); }

void LeaveConfirm::on_disable() { HideObject(panel); }
