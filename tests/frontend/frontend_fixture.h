// Shared set-up for the front-end tests: the game's own scenes (scenes/build.json), a
// fresh in-memory device store and a recording platform.
#pragma once

#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/player_devices.h"
#include "engine/platform/platform.h"
#include "engine/platform/prefs.h"
#include "support/engine_fixture.h"

namespace frontend_test {

inline const std::string kScenesDir = SKYRUN_SCENES_DIR;

class FrontendTest : public skyrun_test::EngineTest {
protected:
    FrontendTest() {
        engine::set_prefs(nullptr);
        engine::set_platform(nullptr);
    }
    ~FrontendTest() override {
        engine::set_prefs(nullptr);
        engine::set_platform(nullptr);
    }

    // The build order of the game itself.
    void use_game_scenes() {
        std::string err;
        ASSERT_TRUE(eng().load_build_order_file(kScenesDir + "/build.json", err)) << err;
    }

    engine::RecordingPlatform& recording() { return static_cast<engine::RecordingPlatform&>(engine::platform()); }

    std::string scene_name() { return eng().active_scene().name(); }

    // The player's keyboard and pads, as the game has them.
    engine::PlayerDevices& devices() { return engine::player_devices(); }
    // A key going down and coming up again, a frame each, as a quick tap does.
    void tap(const std::string& key) {
        devices().key_down(key);
        frame();
        devices().key_up(key);
        frame();
    }
    // The path of the widget the keys' focus is on now.
    std::string focused() {
        engine::Component* c = devices().current_focus().focused();
        return c ? c->game_object().path() : "(none)";
    }

    // Steps frames until `seconds` more of game time have passed (time scale 1).
    void run_game(double seconds) {
        const double until = engine::time().now + seconds;
        while (engine::time().now + 1e-9 < until) frame();
    }
};

}  // namespace frontend_test
