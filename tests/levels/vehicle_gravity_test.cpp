// Every vehicle falls. Each kind, taken from its own level in the real scenes and placed at
// rest 100 m up, drops under gravity (the diver, out of the water, too); and no scene file
// holds a vehicle's body up by switching its gravity off.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics.h"
#include "engine/platform/prefs.h"
#include "missions/GoalSteps.h"
#include "progress/Preferences.h"
#include "support/engine_fixture.h"

namespace {

using engine::vec3;
using nlohmann::json;

// --- falling -----------------------------------------------------------------------------

struct Drop {
    std::string kind;
    // Given to both Level and LevelUnlock before GamePlay loads, so that the body named by path
    // belongs to the level being played. A path from another level would end at the
    // active_in_hierarchy check.
    int level;
    std::string path;         // the vehicle's body
    bool handed_over = false;  // waits hidden and locked for its hand-over: shown and released first
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of Drop. Without it a failing case would show the struct as raw bytes.
void PrintTo(const Drop& d, std::ostream* os) { *os << d.kind << " of level " << d.level; }

class VehicleFalls : public skyrun_test::EngineTest, public ::testing::WithParamInterface<Drop> {};

TEST_P(VehicleFalls, PlacedAtRestHighInTheAirItDropsUnderGravity) {
    const Drop& d = GetParam();
    // Has to come before the Preferences calls, so that the level choice goes into a fresh store
    // in memory and one case does not inherit the level of the case before.
    engine::set_prefs(std::make_unique<engine::MemoryPrefStore>());
    Preferences::Instance()->Level(d.level);
    Preferences::Instance()->LevelUnlock(d.level);
    std::string err;
    ASSERT_TRUE(eng().load_build_order_file(std::string(SKYRUN_SCENES_DIR) + "/build.json", err)) << err;
    load("GamePlay");
    run(1.0);
    // The level's countdown stands still until the briefing is closed, so it is closed here,
    // before the fall that is timed below.
    click("Canvas/pnMission/Card/btnClose");
    engine::GameObject& go = obj(d.path);
    // Only the truck takes this branch. It is shown first and then released; left as the level
    // starts it, it would stop at the checks below and never be dropped.
    if (d.handed_over) {
        go.set_active(true);
        ReleaseBody(engine::Ref<engine::GameObject>(&go));
    }
    // These preconditions keep a hidden, missing or kinematic body from being reported as a
    // vehicle that failed to fall.
    ASSERT_TRUE(go.active_in_hierarchy());
    auto* body = go.get_component<engine::Rigidbody>();
    ASSERT_NE(body, nullptr);
    ASSERT_FALSE(body->is_kinematic);

    // Measured from where the level put the vehicle. A fall of at most 5 m leaves about 95 m below
    // it, so the ground it started on cannot cut the drop short.
    const vec3 high = go.transform().position() + vec3(0, 100, 0);
    go.transform().set_position(high);
    // The second run before the briefing closed may have left the body moving. A leftover speed of
    // 1 m/s downwards would add about a metre to the fall and blur the limits below.
    body->set_velocity(vec3(0.0f));
    body->set_angular_velocity(vec3(0.0f));
    run(1.0);
    // Free fall would take it 4.9 m in a second; its drag takes a little of that.
    const float fallen = high.y - go.transform().position().y;
    EXPECT_GT(fallen, 3.0f) << d.kind << " fell " << fallen << " m";
    EXPECT_LT(fallen, 5.0f);
    // Distance alone would also accept a body that dropped and was then caught. After one second
    // free fall gives about 9.8 m/s, so -5 leaves room for drag but not for a stop.
    EXPECT_LT(body->velocity().y, -5.0f);
}

INSTANTIATE_TEST_SUITE_P(Kinds, VehicleFalls,
                         ::testing::Values(Drop{"aeroplane", 1, "Levels/Level01/Plane"},
                                           Drop{"helicopter", 5, "Levels/Level05/Heli"},
                                           Drop{"car", 9, "Levels/Level09/Car1"},
                                           Drop{"truck", 9, "Levels/Level09/Truck", true},
                                           Drop{"diver", 11, "Levels/Level11/Diver"}),
                         [](const auto& info) { return info.param.kind; });

// --- the scene files -----------------------------------------------------------------------

// The scripts that make an object a vehicle the player moves.
const std::set<std::string> kVehicleScripts = {"AeroplaneController", "HelicopterController", "CarController",
                                               "DiverController1"};

struct Finding {
    std::string where;  // file and object path
    std::string script;
    // Stays false for a vehicle with no body on its object or above it, and for a kinematic body
    // whatever its use_gravity says.
    bool floats = false;  // a body moved by forces with gravity off
};

// The result points into `o` and is good only while that document lives. Null means no components
// or no Rigidbody among them; with several, the first one counts.
const json* RigidbodyOf(const json& o) {
    const auto comps = o.find("components");
    if (comps == o.end()) return nullptr;
    for (const auto& c : *comps)
        if (c.value("type", "") == "Rigidbody") return &c;
    return nullptr;
}

// Walks one scene document: every vehicle's own body (on its object, or the nearest
// ancestor's), following includes relative to the scenes folder.
void Walk(const json& objects, const std::string& file, const std::string& parent_path, const json* parent_body,
          const std::filesystem::path& scenes, std::vector<Finding>& out, std::set<std::string>& files) {
    for (const auto& o : objects) {
        // An include entry stands for the objects of its file: they are walked under the same
        // parent path and parent body, as if written here. Other keys of the entry are not read.
        if (o.contains("include")) {
            const std::string inc = o["include"].get<std::string>();
            files.insert(inc);
            std::ifstream in(scenes / inc);
            // ASSERT_TRUE needs a function returning void, which is why the findings go out
            // through parameters. A failure leaves only this call, skipping the rest of its
            // objects, while the callers carry on.
            ASSERT_TRUE(in) << file << " includes " << inc << ", which cannot be read";
            const json doc = json::parse(in);
            // parent_body may point into the including file's document, which stays alive further
            // up the stack for the whole of this call.
            Walk(doc.value("objects", json::array()), inc, parent_path, parent_body, scenes, out, files);
            continue;
        }
        const std::string path = parent_path.empty() ? o.value("name", "?") : parent_path + "/" + o.value("name", "?");
        const json* own = RigidbodyOf(o);
        // An object's own Rigidbody replaces the inherited one entirely; no fields are merged. The
        // choice is also what the children inherit.
        const json* body = own ? own : parent_body;
        for (const auto& c : o.value("components", json::array())) {
            const std::string type = c.value("type", "");
            if (!kVehicleScripts.count(type)) continue;
            Finding f{file + ": " + path, type};
            if (body) {
                const json fields = body->value("fields", json::object());
                // Missing fields count as not kinematic and with gravity on. So {"mass": 1200}
                // gives true && false, no finding of floating, while {"use_gravity": false} gives
                // true && true.
                f.floats = !fields.value("is_kinematic", false) && !fields.value("use_gravity", true);
            }
            out.push_back(f);
        }
        Walk(o.value("children", json::array()), file, path, body, scenes, out, files);
    }
}

std::vector<Finding> WalkText(const std::string& text) {
    std::vector<Finding> out;
    std::set<std::string> files;
    // "fixture" only labels the findings, and the scenes folder matters only if the text has an
    // include.
    Walk(json::parse(text).value("objects", json::array()), "fixture", "", nullptr, SKYRUN_SCENES_DIR, out, files);
    return out;
}

TEST(SceneGravity, TheWalkFindsAVehicleBodyWithoutGravityOnItsObjectOrAbove) {
    const auto found = WalkText(R"({"objects": [
      {"name": "Diver", "components": [{"type": "Rigidbody", "fields": {"use_gravity": false}}, {"type": "DiverController1"}]},
      {"name": "Car", "components": [{"type": "Rigidbody", "fields": {"mass": 1200}}],
       "children": [{"name": "Brain", "components": [{"type": "CarController"}]}]},
      {"name": "Heli", "components": [{"type": "Rigidbody", "fields": {"use_gravity": false}}],
       "children": [{"name": "Brain", "components": [{"type": "HelicopterController"}]}]},
      {"name": "Ghost", "components": [{"type": "Rigidbody", "fields": {"use_gravity": false, "is_kinematic": true}},
                                       {"type": "AeroplaneController"}]},
      {"name": "Crate", "components": [{"type": "Rigidbody", "fields": {"use_gravity": false}}]}]})");
    // Five objects give four findings, because the Crate carries no vehicle script. They come in
    // document order, which the indexes below rely on.
    ASSERT_EQ(found.size(), 4u);
    EXPECT_TRUE(found[0].floats) << found[0].where;
    EXPECT_FALSE(found[1].floats) << found[1].where;
    EXPECT_TRUE(found[2].floats) << found[2].where;
    EXPECT_FALSE(found[3].floats) << "a kinematic body is moved by its script, not held up";
}

TEST(SceneGravity, NoSceneHoldsUpAVehicleByTurningItsGravityOff) {
    const std::filesystem::path scenes = SKYRUN_SCENES_DIR;
    std::vector<Finding> found;
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(scenes)) {
        // The iterator does not descend into folders, so the files under GamePlay are reached only
        // through includes. build.json is passed over because it is the build order and not a
        // scene.
        if (entry.path().extension() != ".json" || entry.path().filename() == "build.json") continue;
        std::ifstream in(entry.path());
        ASSERT_TRUE(in) << entry.path();
        const json doc = json::parse(in);
        files.insert(entry.path().filename().string());
        Walk(doc.value("objects", json::array()), entry.path().filename().string(), "", nullptr, scenes, found, files);
    }
    // Every level file was reached, and every kind of vehicle seen.
    for (const auto& entry : std::filesystem::directory_iterator(scenes / "GamePlay"))
        EXPECT_TRUE(files.count("GamePlay/" + entry.path().filename().string())) << entry.path() << " not walked";
    std::set<std::string> kinds;
    for (const Finding& f : found) {
        kinds.insert(f.script);
        EXPECT_FALSE(f.floats) << f.where << " (" << f.script << ") is a body moved by forces with gravity off";
    }
    // Walk reports only scripts from kVehicleScripts, so a difference here means one of them was
    // never met. It also keeps an empty walk from passing, since the loop above would then check
    // nothing.
    EXPECT_EQ(kinds, kVehicleScripts);
}

}  // namespace
