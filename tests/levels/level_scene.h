// The real "GamePlay" scene stepped by hand at one of levels 7-12, from a store of its own in
// a new folder (removed afterwards) holding that level as the current and highest unlocked
// one; the briefing is closed after 1 s. Shared by the drive and content tests.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "autopilot/LevelRoute.h"
#include "engine/core/game_object.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/prefs.h"
#include "progress/Preferences.h"
#include "script_steps.h"
#include "support/engine_fixture.h"
#include "support/process.h"

namespace level_play {

class LevelScene : public skyrun_test::EngineTest {
protected:
    ~LevelScene() override {
        std::error_code ec;
        if (!data_dir_.empty()) std::filesystem::remove_all(data_dir_, ec);
    }
    void Start(int level) {
        level_ = level;
        data_dir_ = skyrun_test::temp_dir("level-scene-" + std::to_string(level));
        engine::set_prefs(std::make_unique<engine::SqlitePrefStore>(engine::default_prefs_path(data_dir_)));
        Preferences::Instance()->Level(level);
        Preferences::Instance()->LevelUnlock(level);
        std::string err;
        ASSERT_TRUE(eng().load_build_order_file(std::string(SKYRUN_SCENES_DIR) + "/build.json", err)) << err;
        load("GamePlay");
        run(1.0);
        click("Canvas/pnMission/Card/btnClose");
        closed_ = engine::time().now;
    }
    std::string L(const std::string& path) const { return level_steps::L(level_, path); }
    std::vector<RouteLeg> Legs() {
        engine::GameObject* route = find(L("Route"));
        auto* r = route ? route->get_component<LevelRoute>() : nullptr;
        return r ? r->legs : std::vector<RouteLeg>{};
    }
    double LoggedAt(const std::string& text) const {
        for (const auto& e : engine::debug_log().entries())
            if (e.text == text) return e.time;
        return -1;
    }
    // Moves a vehicle's body to `p` (facing `yaw` degrees), at rest.
    void Teleport(const std::string& path, const engine::vec3& p, float yaw) {
        engine::GameObject& go = obj(path);
        go.transform().set_position(p);
        go.transform().set_rotation(engine::euler_to_quat({0, yaw, 0}));
        if (auto* rb = go.get_component<engine::Rigidbody>()) {
            rb->set_velocity(engine::vec3(0.0f));
            rb->set_angular_velocity(engine::vec3(0.0f));
        }
    }
    // Shown, and not held in place by the level (the rigid-body lock of a hand-over).
    static bool FreeToMove(engine::GameObject* go) {
        if (!go || !go->active_in_hierarchy()) return false;
        auto* rb = go->get_component<engine::Rigidbody>();
        return rb && !engine::has(rb->constraints(), engine::RigidbodyConstraints::FreezePosition);
    }

    int level_ = 0;
    double closed_ = 0;
    std::string data_dir_;
};

}  // namespace level_play
