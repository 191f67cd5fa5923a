// MainMenuUI: the main menu of "MainMenu". On arrival it lifts the audio pause, runs time
// at scale 1, shows the banner and counts the arrival in the saved progress (RateUs).
//
//   btn_Play / BtnBack               menu <-> level selection (no click)
//   btn_help / btn_help_Back         help screen over a disabled menu canvas (click)
//   btn_More_Fun / btn_rate_Now      the ad facade's two links (no click)
//   btn_rate_Later                   closes the rate panel (click)
//   btn_Exit / btn_Exit_No / _Yes    exit confirmation; yes quits (click)
//   btn_RemoveAds                    only the click
//   PlaySound()                      the click sound (level selection uses it too)
// Under the title `medalCount` shows the medals earned over all levels ("Medals 5/48").
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/registry.h"

namespace engine {
class AudioSource;
class Canvas;
class Text;
}  // namespace engine

class MainMenuUI : public engine::Component {
public:
    engine::AudioClip BtnClickClip;
    engine::Ref<engine::AudioSource> srcBtnClick;  // made on this object at start
    engine::Ref<engine::GameObject> helpScreen;
    engine::Ref<engine::GameObject> exit_Panel;
    engine::Ref<engine::GameObject> rate_Us_Panel;
    engine::Ref<engine::GameObject> Mainmenu;
    engine::Ref<engine::GameObject> LevelSelection;  // the level-selection panel
    engine::Ref<engine::Canvas> MainMenu;            // the menu's canvas
    engine::Ref<engine::Canvas> panelLevel;          // not used
    engine::Ref<engine::Text> medalCount;            // "Medals 5/48"
    static bool firstLoad;                           // not used
    static engine::Ref<MainMenuUI> instance;         // the menu of the loaded scene

    void btn_Play();
    void BtnBack();
    void btn_help();
    void btn_help_Back();
    void btn_More_Fun();
    void btn_rate_Now();
    void btn_rate_Later();
    void btn_Exit();
    void btn_Exit_Yes();
    void btn_Exit_No();
    void btn_RemoveAds();
    void PlaySound();

    void on_create() override;
    void on_start() override;
};
