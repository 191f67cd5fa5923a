/*
 * Runs the main menu by switching panels on and off as its buttons are pressed. Setup has two
 * stages: creation publishes the shared instance, and start adds the audio source, undoes a
 * gameplay pause and saves the arrival count. Each button operation then acts alone, with no state
 * kept here about which panel is open; the panels' own active flags hold that.
 */
#include "frontend/MainMenuUI.h"

#include <string>

#include "ads/KorvexSdk.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "progress/Medals.h"
#include "progress/Preferences.h"

// Registers the fields and button operations by name. A renamed string no longer matches whatever
// refers to the old name, even though the C++ still compiles.
SKYRUN_COMPONENT(MainMenuUI) {
    t.field("BtnClickClip", &MainMenuUI::BtnClickClip);
    t.field("helpScreen", &MainMenuUI::helpScreen);
    t.field("exit_Panel", &MainMenuUI::exit_Panel);
    t.field("rate_Us_Panel", &MainMenuUI::rate_Us_Panel);
    t.field("Mainmenu", &MainMenuUI::Mainmenu);
    t.field("LevelSelection", &MainMenuUI::LevelSelection);
    t.field("MainMenu", &MainMenuUI::MainMenu);
    t.field("panelLevel", &MainMenuUI::panelLevel);
    t.field("medalCount", &MainMenuUI::medalCount);
    t.op("btn_Play", &MainMenuUI::btn_Play);
    t.op("BtnBack", &MainMenuUI::BtnBack);
    t.op("btn_help", &MainMenuUI::btn_help);
    t.op("btn_help_Back", &MainMenuUI::btn_help_Back);
    t.op("btn_More_Fun", &MainMenuUI::btn_More_Fun);
    t.op("btn_rate_Now", &MainMenuUI::btn_rate_Now);
    t.op("btn_rate_Later", &MainMenuUI::btn_rate_Later);
    t.op("btn_Exit", &MainMenuUI::btn_Exit);
    t.op("btn_Exit_Yes", &MainMenuUI::btn_Exit_Yes);
    t.op("btn_Exit_No", &MainMenuUI::btn_Exit_No);
    t.op("btn_RemoveAds", &MainMenuUI::btn_RemoveAds);
    t.op("PlaySound", &MainMenuUI::PlaySound);
}

bool MainMenuUI::firstLoad = false;
engine::Ref<MainMenuUI> MainMenuUI::instance;

namespace {

// An unset reference is skipped, so a scene may leave a panel out.
void show(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->set_active(on);
}

// Disables only the canvas component; its game object stays active, unlike the panels that show()
// switches.
void enable(const engine::Ref<engine::Canvas>& canvas, bool on) {
    if (canvas) canvas->set_enabled(on);
}

}  // namespace

// Set at creation rather than at start, so the instance can be found before on_start has run. A
// later menu replaces the earlier one.
void MainMenuUI::on_create() { instance = this; }

void MainMenuUI::on_start() {
    if (auto* ads = KorvexSdk::Instance()) ads->ShowBanner();
    srcBtnClick = &game_object().add_component<engine::AudioSource>();
    // Gameplay may have left the game paused.
    engine::set_audio_paused(false);
    engine::set_time_scale(1);
    auto progress = Preferences::Instance();
    // Counts each start of the menu, a return from play included, and is saved at once so that
    // quitting from here keeps it.
    progress->_rateUs += 1;
    progress->Save();
    engine::log(std::to_string(progress->RateUs()));
    if (engine::Text* t = medalCount.get())
        t->text = "Medals " + std::to_string(Medals::Count()) + "/" + std::to_string(Medals::Most());
}

void MainMenuUI::PlaySound() {
    if (!srcBtnClick) return;  // a press before the menu's first frame
    srcBtnClick->clip = BtnClickClip;
    srcBtnClick->play();
}

void MainMenuUI::btn_Play() {
    show(Mainmenu, false);
    show(LevelSelection, true);
}

void MainMenuUI::BtnBack() {
    show(LevelSelection, false);
    show(Mainmenu, true);
}

void MainMenuUI::btn_help() {
    PlaySound();
    enable(MainMenu, false);
    show(helpScreen, true);
}

void MainMenuUI::btn_help_Back() {
    // The click comes from this object's own source, so hiding the help screen does not involve
    // it.
    PlaySound();
    enable(MainMenu, true);
    show(helpScreen, false);
}

void MainMenuUI::btn_More_Fun() {
    if (auto* ads = KorvexSdk::Instance()) ads->MoreFun();
}

void MainMenuUI::btn_rate_Now() {
    if (auto* ads = KorvexSdk::Instance()) ads->RateUs();
}

void MainMenuUI::btn_rate_Later() {
    PlaySound();
    enable(MainMenu, true);
    show(rate_Us_Panel, false);
}

void MainMenuUI::btn_Exit() {
    PlaySound();
    show(exit_Panel, true);
}

void MainMenuUI::btn_Exit_Yes() {
    PlaySound();
    engine::platform().quit();
}

void MainMenuUI::btn_Exit_No() {
    PlaySound();
    show(exit_Panel, false);
    enable(MainMenu, true);
}

void MainMenuUI::btn_RemoveAds() { PlaySound(); }
