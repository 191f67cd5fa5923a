/*
 * Builds scenes as JSON and drives them frame by frame for the mission tests. The free functions
 * assemble objects, Start wraps them with a level controller and its panels and loads the result,
 * and the remaining methods move vehicles and step game time while watching for a reaction. Start
 * has to come before the methods that look up scene objects. Times are game time, so they depend
 * on the engine's time scale.
 */
#include "mission_fixture.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/prefs.h"
#include "engine/ui/text.h"
#include "progress/GameManager.h"
#include "vehicles/AeroplaneController.h"

namespace missions_test {

json Obj(const std::string& name, json components, json children, bool active) {
    json o = {{"name", name}, {"active", active}};
    // Empty lists are left out, so a plain object carries just its name and active flag.
    if (!components.empty()) o["components"] = components;
    if (!children.empty()) o["children"] = children;
    return o;
}

json Comp(const std::string& type, json fields) { return {{"type", type}, {"fields", fields}}; }

json At(json object, float x, float y, float z) {
    object["position"] = {x, y, z};
    return object;
}

json Vehicle(const std::string& name, const std::string& tag, float x, float z, json extra) {
    // The body and collider come first, and the test's own components follow in the order given.
    json comps = json::array({Comp("Rigidbody", {{"use_gravity", false}}), Comp("BoxCollider", {{"size", {1, 1, 1}}})});
    for (auto& c : extra) comps.push_back(c);
    json o = At(Obj(name, comps), x, 0, z);
    o["tag"] = tag;
    return o;
}

json Zone(const std::string& name, float x, float z, json scripts, bool marker, bool active) {
    // The box is centred on the object, so a zone at x 100 spans 98 to 102.
    json comps = json::array({Comp("BoxCollider", {{"is_trigger", true}, {"size", {4, 4, 4}}})});
    if (marker) comps.push_back(Comp("MiniMapMarker"));
    for (auto& c : scripts) comps.push_back(c);
    return At(Obj(name, comps, json::array(), active), x, 0, z);
}

json Label(const std::string& name, const std::string& text) {
    return Obj(name, json::array({Comp("Text", {{"text", text}})}));
}

void MissionTest::SetUp() {
    engine::set_prefs(nullptr);
    // Static state outlives a scene, so points or a running timer from one test would otherwise
    // carry over into the next.
    AeroplaneController::points = 0;
    GameManager::isTimerActive = false;
}

void MissionTest::Start(json objects) {
    json all = json::array();
    all.push_back(Obj("GameManager", json::array({Comp("GameManager", {{"pnGamePlay", "UI/pnGamePlay"},
                                                                       {"pnLevelComplete", "UI/pnLevelComplete"},
                                                                       {"pnGameOver", "UI/pnGameOver"},
                                                                       {"timer", "UI/pnGamePlay/timer"}})})));
    // Both result panels start hidden, so Completed() and Failed() turn true only once something
    // shows them.
    all.push_back(Obj("UI", json::array(),
                      json::array({Obj("pnGamePlay", json::array(), json::array({Label("timer")})),
                                   Obj("pnLevelComplete", json::array(), json::array(), false),
                                   Obj("pnGameOver", json::array(), json::array(), false)})));
    for (auto& o : objects) all.push_back(o);
    add_scene_json("GamePlay", json{{"objects", all}}.dump());
    load("GamePlay");
    // Game time is already one frame on when Start returns; tests that count frames rely on this.
    frame();
}

GameManager& MissionTest::gm() { return *obj("GameManager").get_component<GameManager>(); }
bool MissionTest::Completed() { return active("UI/pnLevelComplete"); }
bool MissionTest::Failed() { return active("UI/pnGameOver"); }
std::string MissionTest::Text(const std::string& path) { return obj(path).get_component<engine::Text>()->text; }

void MissionTest::Place(const std::string& path, float x, float y, float z) {
    obj(path).transform().set_position({x, y, z});
}

double MissionTest::Enter(const std::string& vehicle, const std::string& zone, std::function<bool()> reacted) {
    const engine::vec3 p = obj(zone).transform().position();
    Place(vehicle, p.x, p.y, p.z);
    const double at = RunUntil(std::move(reacted), 0.5);
    // A non-fatal failure: the test goes on, and the caller receives -1 as the time.
    EXPECT_GE(at, 0) << vehicle << " entering " << zone << " had no effect";
    return at;
}

void MissionTest::RunGame(double seconds) {
    const double until = Now() + seconds;
    // At time scale 0 the clock stands still, so the guard caps the frames: 0.1 s allows at most
    // 8. The 1e-9 avoids an extra frame caused by rounding.
    for (int guard = static_cast<int>(seconds * 60) + 2; Now() < until - 1e-9 && guard > 0; --guard) frame();
}

double MissionTest::RunUntil(std::function<bool()> pred, double limit) {
    const double until = Now() + limit;
    // The frame comes before the check, so even a condition that already holds costs one frame.
    // The limit is counted in game time.
    while (Now() < until) {
        frame();
        if (pred()) return Now();
    }
    return -1;
}

double MissionTest::LoggedAt(const std::string& text) {
    // Takes the first exact match, so a repeated line reports its earliest time.
    for (const auto& e : engine::debug_log().entries())
        if (e.text == text) return e.time;
    return -1;
}

}  // namespace missions_test
