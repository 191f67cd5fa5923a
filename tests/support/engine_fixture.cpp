/*
 * Gives a test its own engine, scenes registered from JSON or code, and helpers that reach objects
 * by path. A scene has to be added before load can find it by name. Helpers that act or read text
 * record a test failure when they cannot do so, while the yes-or-no queries simply answer false
 * for a missing object.
 */
#include "support/engine_fixture.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/ui/ui.h"

namespace skyrun_test {

// The log outlives the engine, so it is cleared first; messages from building the engine are kept.
EngineTest::EngineTest() {
    engine::debug_log().clear();
    engine_ = std::make_unique<engine::Engine>();
}

EngineTest::~EngineTest() { engine_.reset(); }

void EngineTest::add_scene_json(const std::string& name, const std::string& json) {
    auto order = engine_->build_order();
    engine::SceneSource src;
    src.name = name;
    // Copies json and name, because the build function runs after this call has returned.
    src.build = [json, name](engine::Scene& s) {
        std::string err;
        if (!engine::SceneLoader::load_text(json, name, s, err)) ADD_FAILURE() << err;
    };
    order.push_back(src);
    engine_->set_build_order(order);
}

void EngineTest::add_scene_code(const std::string& name, std::function<void(engine::Scene&)> build) {
    auto order = engine_->build_order();
    order.push_back(engine::SceneSource{name, "", std::move(build)});
    engine_->set_build_order(order);
}

void EngineTest::load(const std::string& name) {
    std::string err;
    // A failed assertion only leaves this helper; the calling test carries on unless it checks for
    // fatal failures.
    ASSERT_TRUE(engine_->load_scene_now(name, &err)) << err;
}

engine::GameObject& EngineTest::obj(const std::string& path) {
    engine::GameObject* g = find(path);
    // A reference cannot express a missing object, so this throws, which gtest reports as a
    // failure.
    if (!g) throw std::runtime_error("no object at " + path);
    return *g;
}

bool EngineTest::active(const std::string& path) {
    engine::GameObject* g = find(path);
    return g && g->active_in_hierarchy();
}

void EngineTest::click(const std::string& path) {
    std::string err;
    if (!engine::press_button(path, &err)) ADD_FAILURE() << "click " << path << ": " << err;
}

bool EngineTest::can_click(const std::string& path) {
    engine::GameObject* g = find(path);
    engine::Button* b = g ? g->get_component<engine::Button>() : nullptr;
    return b && b->accepts_input();
}

std::string EngineTest::label(const std::string& path) {
    engine::GameObject* g = find(path);
    engine::Text* t = g ? g->get_component<engine::Text>() : nullptr;
    if (!t) {
        ADD_FAILURE() << "label " << path << ": " << (g ? "object has no Text" : "no object at that path");
        return "";
    }
    return t->text;
}

void EngineTest::set_ui_value(const std::string& path, float value) {
    std::string err;
    if (!engine::ui_set_value(path, value, &err)) ADD_FAILURE() << "set_ui_value " << path << ": " << err;
}

std::vector<std::string> EngineTest::log_texts() const { return engine::debug_log().texts(); }

bool EngineTest::logged(const std::string& text) const { return count_logged(text) > 0; }

int EngineTest::count_logged(const std::string& text) const {
    auto t = log_texts();
    // Counts whole messages that are equal to text; a message merely containing it does not count.
    return static_cast<int>(std::count(t.begin(), t.end(), text));
}

void EngineTest::clear_log() { engine::debug_log().clear(); }

}  // namespace skyrun_test
