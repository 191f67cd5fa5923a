/*
 * Hands over between three panels, two of the moves made by button operations and one by a bar
 * that fills in the physics step. From empty the bar needs about 100 steps, so the wait follows
 * the physics rate and not any real loading.
 */
#include "frontend/CheckingUI.h"

#include "engine/core/registry.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"

SKYRUN_COMPONENT(CheckingUI) {
    t.field("start", &CheckingUI::start);
    t.field("load", &CheckingUI::load);
    t.field("Levels", &CheckingUI::Levels);
    t.field("loadingBar", &CheckingUI::loadingBar);
    t.field("loading", &CheckingUI::loading);
    t.op("Loading", &CheckingUI::Loading);
    t.op("menu", &CheckingUI::menu);
}

void CheckingUI::on_start() { start_routine(Wait()); }

engine::Routine CheckingUI::Wait() { co_await engine::wait_seconds(5); }

void CheckingUI::on_physics_step() {
    if (!loading) return;
    // Repeated additions of 0.01f need not land exactly on 1, so the equality test below counts on
    // the fill amount being capped at 1.
    loading->set_fill_amount(loading->fill_amount() + 0.01f);
    // The bar is never emptied, so a full bar repeats this switch every step.
    if (loading->fill_amount() == 1.0f) {
        if (load) load->set_active(false);
        if (Levels) Levels->set_active(true);
    }
}

void CheckingUI::Loading() {
    if (start) start->set_active(false);
    if (load) load->set_active(true);
    set_enabled(true);
}

void CheckingUI::menu() {
    if (Levels) Levels->set_active(false);
    if (start) start->set_active(true);
}
