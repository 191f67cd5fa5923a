/*
 * Follows the game from scene to scene and checks what survives a load, what moves on by itself
 * and what needs a click. The first part uses small scenes written as JSON, where the order of
 * objects and the starting flags can be set exactly: one for kept objects, one for the loading bar
 * that swaps panels. The second part loads the game's own scenes and checks their build order,
 * layout, timing and buttons. Timing is counted in frames and physics steps, so the results do not
 * depend on the speed of the machine.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "frontend/CheckingUI.h"
#include "frontend/DontDestroyOnLoad.h"
#include "frontend_fixture.h"

namespace {

// Adds nothing itself; it gives the keep-alive test a suite name and the two fixtures below a
// common base.
class SceneFlow : public frontend_test::FrontendTest {};

// --- keep-alive ------------------------------------------------------------------------------

TEST_F(SceneFlow, OnlyTheFirstKeptObjectSurvivesAndGoingBackLeavesNoCopy) {
    // A static flag outlives a test, so one left set by an earlier test would make Music look like
    // a second object and destroy it.
    DontDestroyOnLoad::created = false;
    // Order matters here: Music is created first and is kept, Overlay comes second and is
    // destroyed, and Menu is an ordinary object that goes with its scene.
    add_scene_json("First", R"({"objects": [
        {"name": "Music", "components": [{"type": "DontDestroyOnLoad"}]},
        {"name": "Overlay", "components": [{"type": "DontDestroyOnLoad"}]},
        {"name": "Menu"}]})");
    add_scene_json("Second", R"({"objects": [{"name": "Level"}]})");
    load("First");
    frame();
    EXPECT_TRUE(logged("Dont destroy : Music"));
    EXPECT_TRUE(logged("Dont destroy : Overlay")) << "the object after a kept one is still created";
    EXPECT_EQ(find("Overlay"), nullptr) << "destroyed as it was created";
    ASSERT_NE(find("Menu"), nullptr);
    // Held across the loads, so it can tell whether this very object lives on, not just one of the
    // same name.
    engine::Ref<engine::GameObject> music = find("Music");
    ASSERT_TRUE(music);

    ASSERT_TRUE(engine::load_scene("Second"));
    frame();
    EXPECT_EQ(scene_name(), "Second");
    EXPECT_TRUE(music) << "kept through the load";
    EXPECT_EQ(find("Menu"), nullptr);

    ASSERT_TRUE(engine::load_scene("First"));
    frame();
    frame();
    // Coming back creates both objects again, and each logs once more before it is destroyed. The
    // count of 2 shows that the copies were made and then removed.
    EXPECT_EQ(count_logged("Dont destroy : Music"), 2);
    EXPECT_EQ(count_logged("Dont destroy : Overlay"), 2);
    const auto kept = engine::find_all<DontDestroyOnLoad>();
    ASSERT_EQ(kept.size(), 1u) << "no copy of the kept object";
    // Compares addresses: the survivor is the original Music and not a new copy that took its
    // place.
    EXPECT_EQ(&kept[0]->game_object(), music.get());
    EXPECT_NE(find("Menu"), nullptr);
}

// --- loading bar panel switcher ----------------------------------------------------------

class LoadingBar : public SceneFlow {
protected:
    // Builds the panel scene with the component switched on or off from the start. Start and Load
    // begin active, Levels inactive and the bar empty. `bar` and `ui` are null until this has run.
    void start(bool enabled) {
        add_scene_json("S", std::string(R"({"objects": [{"name": "UI", "components": [{"type": "CheckingUI", "enabled": )") +
                                (enabled ? "true" : "false") + R"(, "fields": {
                "start": "UI/Start", "load": "UI/Load", "Levels": "UI/Levels", "loading": "UI/Load/Bar"}}],
            "children": [{"name": "Start"},
                         {"name": "Load", "children": [{"name": "Bar", "components": [
                             {"type": "Image", "fields": {"filled": true, "fill_amount": 0}}]}]},
                         {"name": "Levels", "active": false}]}]})");
        load("S");
        bar = obj("UI/Load/Bar").get_component<engine::Image>();
        ui = obj("UI").get_component<CheckingUI>();
    }
    // One frame of one physics step.
    void step() { frame(engine::time().fixed_delta); }
    engine::Image* bar = nullptr;
    CheckingUI* ui = nullptr;
};

TEST_F(LoadingBar, FillsAStepAtATimeAndSwitchesOnTheStepItIsFull) {
    start(true);
    int steps = 0;
    // The limit of 200 ends the loop if the bar never fills, and the step count below then fails
    // the test instead of hanging it.
    while (bar->fill_amount() < 1.0f && steps < 200) {
        EXPECT_FALSE(active("UI/Levels")) << "not before the bar is full, step " << steps;
        EXPECT_TRUE(active("UI/Load"));
        step();
        ++steps;
        if (steps == 50) {
            // 50 steps of 0.01 make 0.5, within the small error that adding floats builds up.
            EXPECT_NEAR(bar->fill_amount(), 0.5f, 1e-4f);
        }
    }
    EXPECT_GE(steps, 100);
    // Adding 0.01 a hundred times in floats can end just under 1, and then one more step is
    // needed.
    EXPECT_LE(steps, 101) << "0.01 a step, up to float rounding";
    EXPECT_EQ(bar->fill_amount(), 1.0f);
    EXPECT_TRUE(active("UI/Levels")) << "on the step the bar reads full";
    EXPECT_FALSE(active("UI/Load"));

    // menu() swaps the panels but leaves the bar full and the component running, which is why the
    // next step switches over again.
    ui->menu();
    EXPECT_FALSE(active("UI/Levels"));
    EXPECT_TRUE(active("UI/Start"));
    step();
    EXPECT_TRUE(active("UI/Levels")) << "the full bar switches again at the next step";
    EXPECT_EQ(bar->fill_amount(), 1.0f);
}

TEST_F(LoadingBar, DisabledInTheSceneItWaitsForLoading) {
    start(false);
    // Had the component been running, 20 steps would have brought the bar to 0.2.
    for (int i = 0; i < 20; ++i) step();
    EXPECT_EQ(bar->fill_amount(), 0.0f);
    ui->Loading();
    EXPECT_TRUE(ui->enabled());
    EXPECT_FALSE(active("UI/Start"));
    EXPECT_TRUE(active("UI/Load"));
    for (int i = 0; i < 10; ++i) step();
    // Ten steps of 0.01 since Loading(), so the waiting steps before it added nothing.
    EXPECT_NEAR(bar->fill_amount(), 0.1f, 1e-5f);
}

// --- the game's scenes --------------------------------------------------------------------

class GameScenes : public SceneFlow {
protected:
    GameScenes() { use_game_scenes(); }
};

TEST_F(GameScenes, EveryBuiltSceneLoads) {
    for (const auto& src : eng().build_order()) {
        load(src.name);
        frame();
    }
    const auto& order = eng().build_order();
    ASSERT_GE(order.size(), 5u);
    EXPECT_EQ(order[0].name, "Consent");
    // Gives a scene's place in the build order, or -1 if it is not there, which is why the checks
    // for 0 or more prove that a scene exists.
    const auto index_of = [&](const std::string& n) {
        for (size_t i = 0; i < order.size(); ++i)
            if (order[i].name == n) return static_cast<int>(i);
        return -1;
    };
    EXPECT_EQ(index_of("Splash"), 1) << "the consent screen moves on to the splash";
    EXPECT_GT(index_of("GamePlay"), index_of("LoadingScene"));
    EXPECT_GE(index_of("MainMenu"), 0);
    EXPECT_GE(index_of("Main"), 0);
    EXPECT_GE(index_of("Demo"), 0);
}

// Laid out for the 1280x720 reference canvas: once the slides are over every button of
// every screen is on it, and its caption fits (about 0.6 of the font size per letter).
TEST_F(GameScenes, ButtonsSitOnScreenWithCaptionsThatFit) {
    const engine::UiRect screen{{0, 0}, {1280, 720}};
    for (const char* name : {"Consent", "MainMenu", "Main", "Demo"}) {
        load(name);
        run_game(4.1);
        // Still the same scene after 4.1 s, so none of these four moves on without a click, and
        // the buttons measured below belong to `name`.
        ASSERT_EQ(scene_name(), name);
        int buttons = 0;
        for (auto* b : engine::find_all<engine::Button>()) {
            const std::string path = std::string(name) + ": " + b->game_object().path();
            const engine::UiRect r = engine::layout_rect(b->game_object());
            EXPECT_TRUE(screen.contains(r.min) && screen.contains(r.max)) << path;
            auto* caption = b->game_object().get_component_in_children<engine::Text>();
            ASSERT_NE(caption, nullptr) << path;
            EXPECT_GE(caption->font_size, 20) << path;
            // For example, an 8-letter caption at size 20 needs 8 * 20 * 0.6 = 96 units, so its
            // button must be at least that wide.
            EXPECT_LE(caption->text.size() * caption->font_size * 0.6f, r.size().x) << path;
            ++buttons;
        }
        EXPECT_GE(buttons, 2) << name;
    }
}

TEST_F(GameScenes, SplashMovesOnToTheMainMenuAfterThreeSeconds) {
    load("Splash");
    frame();
    // Stops one frame short of the three seconds, counted from the splash's first frame. The two
    // frames after that step over the mark, so the test pins the wait from both sides.
    run_game(3.0 - 1.0 / 60);
    EXPECT_EQ(scene_name(), "Splash");
    run_game(2.0 / 60);
    EXPECT_EQ(scene_name(), "MainMenu");
}

TEST_F(GameScenes, LoadingScreenRestartsTimeShowsTheIndicatorAndLoadsGamePlay) {
    // Stands for arriving from a paused game: the loading screen has to set time going again
    // itself.
    engine::set_time_scale(0);
    load("LoadingScene");
    frame();
    EXPECT_EQ(engine::time().scale, 1.0);
    EXPECT_TRUE(engine::platform().activity_indicator_running());
    EXPECT_EQ(engine::platform().activity_indicator_style(), engine::ActivityIndicatorStyle::Large);
    frame();
    EXPECT_EQ(scene_name(), "GamePlay");
}

TEST_F(GameScenes, TestScreenRunsTheLoadingBarAndTheButtonScripts) {
    load("Main");
    frame();
    click("Canvas/Start/btnStart");
    frame();
    EXPECT_TRUE(active("Canvas/Load"));
    run_game(2.2);  // 100 physics steps of 0.02 s fill the bar
    EXPECT_FALSE(active("Canvas/Load"));
    EXPECT_TRUE(active("Canvas/Levels"));

    click("Canvas/Levels/btnDemo");
    frame();
    EXPECT_EQ(scene_name(), "Demo");
    click("Canvas/btnMainMenu");
    frame();
    EXPECT_EQ(scene_name(), "Main");

    // The button goes by build index, so the expected name is read from the build order instead of
    // being written out here.
    click("Canvas/Start/btnGame");
    frame();
    EXPECT_EQ(scene_name(), eng().build_order()[1].name) << "build index 1";

    // Starts over from the test screen, because the GamePlay button is on the Levels panel and
    // that shows once the bar has filled. 2.2 s gives about 110 steps where 100 are needed.
    load("Main");
    frame();
    click("Canvas/Start/btnStart");
    run_game(2.2);
    click("Canvas/Levels/btnGamePlay");
    frame();
    EXPECT_EQ(scene_name(), "GamePlay");
}

}  // namespace
