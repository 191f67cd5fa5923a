/*
 * Exercises the main menu as a player meets it: the state it sets up on arrival, the panels its
 * buttons open and close, the sounds they make and the links they open. The fixture loads the menu
 * scene from the game's own build order and hands back the live menu object. Most tests then click
 * widgets by path and read the result from active flags, the canvas switch or the recording
 * platform. The link test loads the consent scene first, because the ads object it needs comes
 * from there.
 */
#include <gtest/gtest.h>

#include <string>

#include "ads/AdSdks.h"
#include "ads/ScriptedAds.h"
#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "frontend/MainMenuUI.h"
#include "frontend_fixture.h"
#include "progress/Preferences.h"

namespace {

class MainMenu : public frontend_test::FrontendTest {
protected:
    MainMenu() { use_game_scenes(); }
    // Loads the menu and runs one frame. A missing menu throws, since a fatal assertion cannot be
    // used in a function that returns a reference.
    MainMenuUI& open() {
        load("MainMenu");
        frame();
        if (!MainMenuUI::instance) throw std::runtime_error("no menu");
        return *MainMenuUI::instance;
    }
    // The Canvas component's own switch, which is separate from the active flags of the objects
    // below it. The help screen turns this off while the menu stays active.
    bool canvas_enabled() { return obj("Canvas").get_component<engine::Canvas>()->enabled(); }
};

TEST_F(MainMenu, EachArrivalCountsOneStartAndLogsIt) {
    open();
    EXPECT_EQ(Preferences::Instance()->RateUs(), 2) << "an empty store starts at 1";
    EXPECT_EQ(static_cast<engine::MemoryPrefStore&>(engine::prefs()).flushed().at("rateUs"), 2) << "saved and flushed";
    EXPECT_TRUE(logged("2"));

    // Goes on to the game scene and back, so that the second arrival is a real reload of the menu:
    // 2 becomes 3.
    ASSERT_TRUE(engine::load_scene("LoadingScene"));
    frames(3);
    ASSERT_EQ(scene_name(), "GamePlay");
    ASSERT_TRUE(engine::load_scene("MainMenu"));
    frame();
    EXPECT_EQ(Preferences::Instance()->RateUs(), 3);
    EXPECT_TRUE(logged("3"));
}

TEST_F(MainMenu, ArrivalLiftsTheAudioPauseAndRestartsTime) {
    // Both are set before the load, as if the player had left a paused game. A menu that kept time
    // scale 0 would never finish its slides.
    engine::set_time_scale(0);
    engine::set_audio_paused(true);
    open();
    EXPECT_EQ(engine::time().scale, 1.0);
    EXPECT_FALSE(eng().audio_paused());
    EXPECT_EQ(MainMenuUI::instance->srcBtnClick.get(), obj("Canvas").get_component<engine::AudioSource>())
        << "the click player is made on the menu's own object";
}

TEST_F(MainMenu, ClickSoundTable) {
    MainMenuUI& menu = open();
    struct Row {
        const char* handler;
        bool clicks;
    };
    const Row rows[] = {
        {"btn_Play", false},      {"BtnBack", false},        {"btn_help", true},     {"btn_help_Back", true},
        {"btn_More_Fun", false},  {"btn_rate_Now", false},   {"btn_rate_Later", true}, {"btn_Exit", true},
        {"btn_Exit_No", true},    {"btn_RemoveAds", true},   {"btn_Exit_Yes", true},
    };
    // The handlers are looked up by name and called directly, so rows whose buttons sit on hidden
    // panels can be tried without opening them.
    const engine::TypeInfo* type = engine::Registry::instance().find("MainMenuUI");
    ASSERT_NE(type, nullptr);
    for (const auto& row : rows) {
        // Silences the row before, or its click could still be playing and pass for this one's.
        menu.srcBtnClick->stop();
        const engine::OpInfo* op = type->op(row.handler);
        ASSERT_NE(op, nullptr) << row.handler;
        op->call(menu, 0);
        EXPECT_EQ(menu.srcBtnClick->is_playing(), row.clicks) << row.handler;
        if (row.clicks) {
            EXPECT_EQ(menu.srcBtnClick->clip.name, "button_click") << row.handler;
        }
    }
}

TEST_F(MainMenu, PlayAndBackSwitchBetweenMenuAndLevelSelection) {
    open();
    click("Canvas/Mainmenu/btnPlay");
    EXPECT_FALSE(active("Canvas/Mainmenu"));
    EXPECT_TRUE(active("Canvas/LevelSelection"));
    frame();
    click("Canvas/LevelSelection/btnBack");
    EXPECT_TRUE(active("Canvas/Mainmenu"));
    EXPECT_FALSE(active("Canvas/LevelSelection"));
    // Play makes no click of its own in the table above, so the sound heard here belongs to the
    // way back.
    EXPECT_TRUE(MainMenuUI::instance->srcBtnClick->is_playing()) << "the way back clicks";
}

TEST_F(MainMenu, HelpThenBack) {
    open();
    click("Canvas/Mainmenu/btnHelp");
    // Help hides the menu by turning its canvas off. The help screen is under another canvas,
    // HelpCanvas, so it is still drawn.
    EXPECT_FALSE(canvas_enabled());
    EXPECT_TRUE(active("HelpCanvas/helpScreen"));
    click("HelpCanvas/helpScreen/btnBack");
    EXPECT_TRUE(canvas_enabled());
    EXPECT_FALSE(active("HelpCanvas/helpScreen"));
    EXPECT_TRUE(active("Canvas/Mainmenu"));
}

TEST_F(MainMenu, ExitThenNoKeepsTheMenuAndExitThenYesQuits) {
    open();
    click("Canvas/Mainmenu/btnExit");
    EXPECT_TRUE(active("Canvas/exit_Panel"));
    EXPECT_TRUE(canvas_enabled()) << "the menu stays drawn under the question";
    click("Canvas/exit_Panel/Box/btnNo");
    EXPECT_FALSE(active("Canvas/exit_Panel"));
    EXPECT_TRUE(canvas_enabled());
    // Checks that the menu takes clicks again, which the panel's inactive flag alone would not
    // show.
    EXPECT_TRUE(can_click("Canvas/Mainmenu/btnPlay"));
    EXPECT_EQ(recording().quit_count(), 0);

    click("Canvas/Mainmenu/btnExit");
    click("Canvas/exit_Panel/Box/btnYes");
    EXPECT_EQ(recording().quit_count(), 1);
    // The recording platform notes the request and the test carries on, so quitting can be checked
    // like any other result.
    EXPECT_TRUE(engine::platform().quit_requested());
}

TEST_F(MainMenu, RateLaterClosesTheRatePanel) {
    open();
    // Nothing in this test opens the rate panel by a button, so its open state is set by hand:
    // panel active, menu canvas off. Later has to undo both.
    obj("RateCanvas/rate_Us_Panel").set_active(true);
    obj("Canvas").get_component<engine::Canvas>()->set_enabled(false);
    click("RateCanvas/rate_Us_Panel/Box/btnLater");
    EXPECT_FALSE(active("RateCanvas/rate_Us_Panel"));
    EXPECT_TRUE(canvas_enabled());
}

TEST_F(MainMenu, MoreGamesAndRateOpenTheFacadesLinksAndTheBannerShows) {
    auto sdk = std::make_shared<ads::ScriptedAds>();
    // Installed before the first scene loads, so the ads object finds the scripted versions when
    // it starts.
    ads::AdSdks::install(sdk->sdks());
    load("Consent");  // the run's facade lives in the first scene
    frame();
    ASSERT_TRUE(engine::load_scene("MainMenu"));
    frame();
    EXPECT_GE(sdk->count("admob.banner.show"), 1);
    click("Canvas/Mainmenu/btnMoreGames");
    click("Canvas/Mainmenu/btnRateUs");
    // Fatal, because the next lines index the list. The links are in click order: more games
    // first, rating second.
    ASSERT_EQ(recording().opened_urls().size(), 2u);
    EXPECT_EQ(recording().opened_urls()[0], "https://play.google.com/store/apps/developer?id=Skyrun+Games");
    EXPECT_EQ(recording().opened_urls()[1], "https://play.google.com/store/apps/details?id=com.skyrun.game");
    // The installed set is shared by the whole process, so it is taken out again for the tests
    // that follow.
    ads::AdSdks::reset();
}

TEST_F(MainMenu, WithoutAFacadeTheAdButtonsDoNothing) {
    // The menu is loaded directly, without the consent scene, so no ads object exists and the
    // clicks must pass quietly.
    open();
    click("Canvas/Mainmenu/btnMoreGames");
    click("Canvas/Mainmenu/btnRateUs");
    EXPECT_TRUE(recording().opened_urls().empty());
}

// The menu's buttons end up inside the 1280x720 canvas once their slides are over.
TEST_F(MainMenu, EveryMenuButtonEndsOnScreen) {
    open();
    run_game(4.1);
    const engine::UiRect screen{{0, 0}, {1280, 720}};
    int buttons = 0;
    for (auto* b : obj("Canvas/Mainmenu").get_components_in_children<engine::Button>()) {
        const engine::UiRect r = engine::layout_rect(b->game_object());
        EXPECT_TRUE(screen.contains(r.min) && screen.contains(r.max)) << b->game_object().path();
        ++buttons;
    }
    // A floor on the count, so that an empty menu cannot pass by having nothing to check.
    EXPECT_GE(buttons, 6);
}

}  // namespace
