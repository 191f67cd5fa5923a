/*
 * Builds the gameplay scene as JSON text from a PlayOptions and gives the tests handles on it once
 * it is loaded. GamePlayJson assembles objects whose components refer to one another by path, such
 * as "Canvas/pnPause", so a renamed object must be renamed in the wiring, the accessors and the
 * tests as well. SetUp clears shared state and installs the scripted ads before Start stores the
 * progress and loads the scene; TearDown resets the ads. From then on a test steps frames and
 * reads back labels, stored progress, log entries and game time.
 */
#include "gameplay_scene.h"

#include <nlohmann/json.hpp>

#include "ads/AdSdks.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/prefs.h"
#include "engine/ui/text.h"
#include "progress/GameManager.h"
#include "progress/LevelManager.h"
#include "progress/Preferences.h"

namespace progress_test {

using nlohmann::json;

namespace {

// Empty components and children are left out of the object, not written as empty lists; name and
// active are written in every case.
json Obj(const std::string& name, json components = json::array(), json children = json::array(),
         bool active = true) {
    json o = {{"name", name}, {"active", active}};
    if (!components.empty()) o["components"] = components;
    if (!children.empty()) o["children"] = children;
    return o;
}

json Comp(const std::string& type, json fields = json::object()) {
    return {{"type", type}, {"fields", fields}};
}

// The handler names an object, a component type on it and a method: Button("Briefing",
// "MissionUI", "btnCloseBriefing") makes a click call btnCloseBriefing on the MissionUI of
// Briefing.
json Button(const std::string& target, const std::string& type, const std::string& op) {
    return Comp("Button", {{"on_click", json::array({{{"target", target}, {"component", type}, {"call", op}}})}});
}

json TextLabel(const std::string& text = "") { return Comp("Text", {{"text", text}}); }

}  // namespace

std::string GamePlayJson(const PlayOptions& o) {
    json objects = json::array();
    if (o.with_ads) {
        json placements = json::array({{{"adSequence", {kPlacement0}}, {"skipFirst", false}},
                                       {{"adSequence", {kPlacement1}}, {"skipFirst", false}}});
        objects.push_back(Obj("Ads", json::array({Comp("KorvexSdk", {{"adSequences", placements}})})));
    }
    // No levelManager is wired here, which leaves the controller to find the roster itself; the
    // level start test relies on that.
    json gm = {{"pnLevelComplete", "Canvas/pnLevelComplete"}, {"pnGamePlay", "Canvas/pnGamePlay"},
               {"pnGameOver", "Canvas/pnGameOver"},         {"pnPause", "Canvas/pnPause"},
               {"nextButton", "Canvas/pnLevelComplete/btnNext"},
               {"pnPleaseWait", "Canvas/pnPleaseWait"},     {"timer", "Canvas/pnGamePlay/timer"},
               {"losstext", "Canvas/losstext"}};
    objects.push_back(Obj("GameManager", json::array({Comp("GameManager", gm)})));

    // With zero levels the Roster, Levels and Spawns objects are all absent, so roster() must not
    // be called in such a scene.
    if (o.levels > 0) {
        json levels = json::array(), roots = json::array(), spawns = json::array(), markers = json::array();
        for (int i = 1; i <= o.levels; ++i) {
            levels.push_back("Levels/L" + std::to_string(i));
            roots.push_back(Obj("L" + std::to_string(i), json::array(), json::array(), false));
            spawns.push_back("Spawns/S" + std::to_string(i));
            json m = Obj("S" + std::to_string(i));
            // Each marker has its own pose, so a player's position tells which one was used: S3
            // lies at (30, 6, -15), turned 90 degrees about y.
            m["position"] = {10.0 * i, 2.0 * i, -5.0 * i};
            m["rotation"] = {0, 30.0 * i, 0};
            markers.push_back(m);
        }
        json lm = {{"Levels", levels}, {"respawnPlayer", o.respawn}, {"playerSpawns", spawns},
                   {"testLevel", o.test_level}, {"testLevelNum", o.test_level_num}};
        // This nulls the reference alone; the Player object is added below in either case. Both
        // branches are spelled as json because the conditional needs one common type.
        lm["Player"] = o.with_player ? json("Player") : json(nullptr);
        objects.push_back(Obj("Roster", json::array({Comp("LevelManager", lm)})));
        objects.push_back(Obj("Levels", json::array(), roots));
        objects.push_back(Obj("Spawns", json::array(), markers));
    }
    json player = Obj("Player");
    // No spawn marker has this pose (S1 is at (10, 2, -5)), so a player that was moved can be told
    // from one left in place.
    player["position"] = {1, 2, 3};
    player["rotation"] = {0, -45, 0};
    objects.push_back(player);

    json texts = json::array();
    for (int i = 1; i <= o.mission_texts; ++i) texts.push_back("Mission of level " + std::to_string(i));
    objects.push_back(Obj("Briefing", json::array({Comp("MissionUI", {{"txtMission", "Canvas/pnMission/txt"},
                                                                      {"panelMission", "Canvas/pnMission"},
                                                                      {"missions", texts}})})));

    const std::string G = "GameManager";
    // The ending, pause and mission panels start inactive, but pnPleaseWait and losstext start
    // active, so finding those two hidden after the first frame proves that the level start hid
    // them.
    json canvas = json::array({
        Obj("pnGamePlay", json::array(),
            json::array({Obj("timer", json::array({TextLabel("200")})),
                         Obj("btnPause", json::array({Button(G, G, "btn_pause")}))})),
        Obj("pnLevelComplete", json::array(),
            json::array({Obj("btnNext", json::array({Button(G, G, "btn_Next")})),
                         Obj("btnReplay", json::array({Button(G, G, "btn_Replay")})),
                         Obj("btnMenu", json::array({Button(G, G, "btn_MainMenu")}))}),
            false),
        Obj("pnGameOver", json::array(),
            json::array({Obj("btnReplay", json::array({Button(G, G, "btn_Replay")})),
                         Obj("btnMenu", json::array({Button(G, G, "btn_MainMenu")}))}),
            false),
        Obj("pnPause", json::array(),
            json::array({Obj("btnResume", json::array({Button(G, G, "btn_resume")})),
                         Obj("btnMenu", json::array({Button(G, G, "btn_MainMenu")}))}),
            false),
        Obj("pnPleaseWait"),
        Obj("losstext"),
        Obj("pnMission", json::array(),
            json::array({Obj("txt", json::array({TextLabel()})),
                         Obj("btnClose", json::array({Button("Briefing", "MissionUI", "btnCloseBriefing")}))}),
            false),
        Obj("btnBriefing", json::array({Button("Briefing", "MissionUI", "btnOpenBriefing")})),
    });
    objects.push_back(Obj("Canvas", json::array(), canvas));
    return json{{"objects", objects}}.dump();
}

void PlayTest::SetUp() {
    engine::set_prefs(nullptr);
    // The flag is static, so a countdown left active by one test would otherwise carry over into
    // the next.
    GameManager::isTimerActive = false;
    ads_ = std::make_shared<ads::ScriptedAds>();
    // This has to happen before Start, because the banner is already hidden during the load,
    // before a frame has run.
    ads::AdSdks::install(ads_->sdks());
}

void PlayTest::TearDown() { ads::AdSdks::reset(); }

void PlayTest::Start(const PlayOptions& o) {
    auto p = Preferences::Instance();
    p->_level = o.saved_level;
    p->_levelUnlock = o.saved_unlock;
    p->Save();
    add_scene_json("LoadingScene", R"({"objects": []})");
    add_scene_json("MainMenu", R"({"objects": []})");
    add_scene_json("GamePlay", GamePlayJson(o));
    load("GamePlay");
}

GameManager& PlayTest::gm() { return *obj("GameManager").get_component<GameManager>(); }
LevelManager& PlayTest::roster() { return *obj("Roster").get_component<LevelManager>(); }

std::string PlayTest::Label(const std::string& path) { return obj(path).get_component<engine::Text>()->text; }

// The fallback of -99 is no level a test stores, so a missing key cannot pass for real progress.
int PlayTest::SavedLevel() { return engine::prefs().get_int("level", -99); }
int PlayTest::SavedUnlock() { return engine::prefs().get_int("levelUnlock", -99); }
double PlayTest::Now() { return eng().time().now; }
std::string PlayTest::SceneName() { return eng().active_scene().name(); }

double PlayTest::LoggedAt(const std::string& text) {
    // The first match wins, so a test timing a later event clears the log beforehand if the same
    // text may already be there.
    for (const auto& e : engine::debug_log().entries())
        if (e.text == text) return e.time;
    return -1;
}

void PlayTest::RunGame(double seconds) {
    // The 1e-9 below absorbs rounding in the summed frame times, which could otherwise cost an
    // extra frame. The guard for 0.2 s is 14 frames; at a time scale below 1 it can end the run
    // before the game time is reached.
    const double until = Now() + seconds;
    // A halted game would never get there: give up after the same span of run time.
    for (int guard = static_cast<int>(seconds * 60) + 2; Now() < until - 1e-9 && guard > 0; --guard) frame();
}

}  // namespace progress_test
