// The restart key (R, the pad's Back) held for 0.4 s on the real levels: the level again by
// the panels' Restart, in play and paused; nothing in the menus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/input/player_devices.h"
#include "engine/platform/live_settings.h"
#include "engine/ui/ui_focus.h"
#include "levels/gameplay_fixture.h"
#include "progress/GameManager.h"
#include "progress/Preferences.h"

namespace {

class RestartKey : public levels_test::GamePlayTest {
protected:
    // Holds the key ("R") or pad button ("back") for `frames` frames of 1/60 s, the press's
    // own frame the first, then lets go.
    void Hold(const std::string& input, int frames_held) {
        const bool pad = input == "back";
        press(pad, input, true);
        frames(frames_held);
        press(pad, input, false);
        frame();
    }
    void press(bool pad, const std::string& input, bool down) {
        auto& devices = engine::player_devices();
        if (!pad) {
            down ? devices.key_down(input) : devices.key_up(input);
            return;
        }
        engine::PadState state;
        state.buttons[input] = down;
        devices.set_pads({state});
    }
    std::string Scene() { return eng().active_scene().name(); }
    // The log lines and scenes from now until the level is back (or 6 s of run time).
    std::vector<std::string> FlowUntilPlayAgain() {
        const size_t from = log_texts().size();
        std::vector<std::string> flow;
        for (int i = 0; i < 360; ++i) {
            frame();
            if (flow.empty() || flow.back() != "scene " + Scene()) flow.push_back("scene " + Scene());
            if (Scene() == "GamePlay" && flow.size() > 1) break;
        }
        const auto texts = log_texts();
        flow.insert(flow.end(), texts.begin() + static_cast<long>(from), texts.end());
        return flow;
    }
};

// 0.4 s at 60 frames a second.
constexpr int kHoldFrames = 24;

TEST_F(RestartKey, TakesFourTenthsOfASecondOfHoldingFromTheKeyboardOrThePad) {
    ASSERT_EQ(kHoldFrames, static_cast<int>(GameManager::kRestartHoldSeconds * 60 + 0.5));
    for (const char* input : {"R", "back"}) {
        SCOPED_TRACE(input);
        StartLevel(3, 3);
        CloseBriefing();
        run(0.5);
        clear_log();
        // Two short holds do not add up: each counts from its own press.
        Hold(input, 21);
        Hold(input, 21);
        frames(3);
        EXPECT_EQ(count_logged("level 3"), 0) << "0.35 s is not enough: the level did not start again";
        Hold(input, kHoldFrames);
        EXPECT_EQ(Scene(), "LoadingScene");
        EXPECT_EQ(Preferences::Instance()->Level(), 3) << "the same level again";
    }
}

// Paused, the game's clock stands still: the hold counts real time, and it restarts the
// level as the pause panel's Restart button does, log line for log line, scene for scene.
TEST_F(RestartKey, PausedTheHoldIsThePausePanelsRestart) {
    StartLevel(2, 2);
    CloseBriefing();
    run(0.5);
    click("Canvas/pnGamePlay/btnPause");
    frame();
    ASSERT_EQ(eng().time().scale, 0);
    ASSERT_TRUE(active("Canvas/pnPause"));
    click("Canvas/pnPause/Card/btnReplay");
    const std::vector<std::string> by_button = FlowUntilPlayAgain();
    ASSERT_EQ(Scene(), "GamePlay");
    ASSERT_GE(by_button.size(), 2u);
    EXPECT_EQ(by_button.front(), "scene LoadingScene");

    CloseBriefing();
    run(0.5);
    click("Canvas/pnGamePlay/btnPause");
    frame();
    ASSERT_EQ(eng().time().scale, 0);
    engine::player_devices().key_down("R");
    frames(kHoldFrames);
    ASSERT_EQ(Scene(), "GamePlay") << "the load comes next frame, as a click's";
    const std::vector<std::string> by_key = FlowUntilPlayAgain();
    EXPECT_EQ(by_key, by_button);

    // Still held from the last play, the key restarts nothing more.
    engine::player_devices().key_down("R");
    for (int i = 0; i < 2 * kHoldFrames; ++i) {
        frame();
        ASSERT_EQ(Scene(), "GamePlay") << "frame " << i;
    }
}

// A restart moved to another key in settings.json goes with it; the old key then does nothing.
TEST_F(RestartKey, MovedToAnotherKeyItRestartsFromThatOne) {
    struct Restore {
        engine::Settings kept = engine::live_settings();
        ~Restore() { engine::apply_settings(kept); }
    } restore;
    engine::Settings s = engine::live_settings();
    s.bindings.keys["R"] = {};
    s.bindings.keys["F5"] = {*engine::parse_binding_target("Restart")};
    engine::apply_settings(s);
    StartLevel(5, 5);
    CloseBriefing();
    clear_log();
    Hold("R", 2 * kHoldFrames);
    frames(3);
    EXPECT_EQ(count_logged("level 5"), 0);
    Hold("F5", kHoldFrames);
    EXPECT_EQ(Scene(), "LoadingScene");
}

// A house advert takes every key: a hold under it is no hold, and the key held on after it
// goes counts for nothing until it is pressed again.
TEST_F(RestartKey, AnAdvertOnScreenTakesTheKey) {
    // Put back however the test ends: the overlay outlives this test's frame.
    struct Restore {
        engine::KeyOverlay kept = engine::key_overlay();
        ~Restore() { engine::set_key_overlay(kept); }
    } restore;
    bool advert = true;
    engine::set_key_overlay({[&] { return advert; }, [] {}});
    StartLevel(4, 4);
    CloseBriefing();
    engine::player_devices().key_down("R");
    frames(60);
    advert = false;
    frames(60);
    const int starts_after_advert = count_logged("level 4");
    engine::player_devices().key_up("R");
    frame();
    Hold("R", kHoldFrames);
    const std::string after_press = Scene();
    EXPECT_EQ(starts_after_advert, 1) << "only the level's own start";
    EXPECT_EQ(after_press, "LoadingScene");
}

TEST_F(RestartKey, DoesNothingInTheMenus) {
    StartLevel(1, 1);
    load("MainMenu");
    frame();
    auto holds_do_nothing = [&](const std::string& panel) {
        SCOPED_TRACE(panel);
        ASSERT_TRUE(active(panel));
        Hold("R", 90);
        Hold("back", 90);
        EXPECT_EQ(Scene(), "MainMenu");
        EXPECT_TRUE(active(panel));
        EXPECT_FALSE(GameManager::instance);
    };
    holds_do_nothing("Canvas/Mainmenu");
    click("Canvas/Mainmenu/btnPlay");
    frame();
    holds_do_nothing("Canvas/LevelSelection");
}

}  // namespace
