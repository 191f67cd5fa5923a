// A test fixture: a fresh engine, scenes from a few lines of JSON or from code, frames
// stepped by hand, buttons pressed by path, the log read back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/core/scene_loader.h"
#include "engine/input/input.h"

namespace skyrun_test {

class EngineTest : public ::testing::Test {
protected:
    EngineTest();
    ~EngineTest() override;

    engine::Engine& eng() { return *engine_; }
    engine::Scene& scene() { return engine_->active_scene(); }

    // Adds a scene built from JSON text to the build order.
    void add_scene_json(const std::string& name, const std::string& json);
    // Adds a scene built by a function to the build order.
    void add_scene_code(const std::string& name, std::function<void(engine::Scene&)> build);
    // Loads a scene of the build order at once (fails the test when it is refused).
    void load(const std::string& name);

    void frame(double dt = 1.0 / 60.0) { engine_->step(dt); }
    void frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) engine_->step(dt);
    }
    // Steps frames of 1/60 s until `seconds` of run time have passed.
    void run(double seconds) { engine_->run_for(seconds); }

    engine::GameObject* find(const std::string& path) { return engine_->find_object(path); }
    engine::GameObject& obj(const std::string& path);
    bool active(const std::string& path);
    // Presses a UI button by object path, as the headless runner does; a button that is
    // missing or does not accept input fails the test.
    void click(const std::string& path);
    // Whether the button at `path` would take a click now (false when there is none).
    bool can_click(const std::string& path);
    // The text of the label at `path` (fails the test and gives "" when there is none).
    std::string label(const std::string& path);
    // Moves the slider or scrollbar at `path` as a player would (fails the test if it cannot).
    void set_ui_value(const std::string& path, float value);

    std::vector<std::string> log_texts() const;
    bool logged(const std::string& text) const;      // a line exactly equal
    int count_logged(const std::string& text) const;
    void clear_log();

private:
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace skyrun_test
