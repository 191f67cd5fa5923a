// Every mission and vehicle script of the game is used by at least one of the twelve levels
// of the real "GamePlay" scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/core/scene_loader.h"
#include "support/engine_fixture.h"

namespace levels_coverage {
namespace {

namespace fs = std::filesystem;

// The component types of missions/ and vehicles/.
const std::vector<std::string> kMissionAndVehicleScripts = {
    // missions/
    "Level_1::Level1", "Level_2::Level2", "Level_3::Level3", "Level_4::Level4", "Level_5::Level5",
    "Level_6::Level6", "Level_7::Level7", "Level_8::Level8", "Level_1::Parking", "Level_2::Parking",
    "Level_3::Parking", "Level_4::Parking", "Level_5::Parking", "Level_6::Parking", "Level_7::Parking",
    "Level_8::Parking", "DestinationEndPOint", "Checkpoint1", "Checkpoint61", "Checkpoint71", "Checkpoint72",
    "Checkpoint81", "Checkpoint82", "TruckDestinationPoint", "TruckTrigerAnimation", "DiverController1",
    "DiverTrigger", "PassengerController", "PassengerAnimationDidplayManager", "ChildInstantiate",
    "Level2InstructionController",
    // vehicles/
    "HelicopterController", "HeliTouchController", "ControlPanel", "AeroplaneUserControl4Axis",
    "AeroplaneController", "AeroplanLevelsScr", "PlaneBodyDetectWaterToExplode", "WaterSplashEnableDisable",
    "WingRotator", "PlaneController", "FollowCamera", "testingAssignPlayerToCamera", "ControllerSwitching",
    "WheelMover", "PatharMaar", "Ponit", "ArrowPointing", "PlayerCollider", "KeyPressPaused", "PlayerFollower",
    "CrashWatch",
};

// The source folders are looked up beside the scenes folder, so moving either one breaks the scan.
const std::string kSourceDir = std::string(SKYRUN_SCENES_DIR) + "/..";

// The names declared with SKYRUN_COMPONENT in the .cpp files under `folder`.
std::set<std::string> DeclaredIn(const std::string& folder) {
    // Anchored to the start of the line, so an indented or commented-out declaration is not
    // counted. The group keeps the namespace: SKYRUN_COMPONENT(Level_1::Level1) gives
    // "Level_1::Level1".
    static const std::regex decl(R"(^SKYRUN_COMPONENT\(([A-Za-z_][A-Za-z_0-9:]*)\))");
    std::set<std::string> names;
    // A missing folder makes the iterator throw, so the test fails and does not pass on an empty
    // set.
    for (const auto& entry : fs::recursive_directory_iterator(kSourceDir + "/" + folder)) {
        if (entry.path().extension() != ".cpp") continue;
        std::ifstream in(entry.path());
        std::string line;
        std::smatch m;
        while (std::getline(in, line))
            if (std::regex_search(line, m, decl)) names.insert(m[1]);
    }
    return names;
}

// Registered type name -> the levels (1-12) whose root holds a component of it.
void Collect(const engine::GameObject& go, int level, std::map<std::string, std::set<int>>& used) {
    for (const auto& c : go.components()) {
        // The lookup goes by the component's concrete type, and the name stored is the registered
        // one, which has to match the spelling in the list above. Unregistered types are passed
        // over.
        const engine::TypeInfo* info = engine::Registry::instance().find(std::type_index(typeid(*c)));
        if (info) used[info->name].insert(level);
    }
    // Children are counted under the same level number, however deep they sit. Nothing here asks
    // whether an object is active, so scripts on inactive objects count too.
    for (const auto& child : go.children()) Collect(*child, level, used);
}

class Coverage : public skyrun_test::EngineTest {};

// Compares the list with the sources in both directions, so adding or removing a script without
// editing the list fails here. This keeps the level check below from silently missing a new
// script.
TEST_F(Coverage, TheListNamesEveryScriptOfMissionsAndVehicles) {
    std::set<std::string> declared = DeclaredIn("missions");
    for (const auto& n : DeclaredIn("vehicles")) declared.insert(n);
    const std::set<std::string> listed(kMissionAndVehicleScripts.begin(), kMissionAndVehicleScripts.end());
    // A set drops repeats, so a name listed twice makes it smaller than the vector.
    EXPECT_EQ(listed.size(), kMissionAndVehicleScripts.size()) << "a name is listed twice";
    for (const auto& n : declared) EXPECT_TRUE(listed.count(n)) << n << " is declared but not listed here";
    for (const auto& n : listed) {
        EXPECT_TRUE(declared.count(n)) << n << " is listed but no longer declared";
        // The scan reads source text, while this asks the running program whether the type was
        // really registered under that name.
        EXPECT_NE(engine::Registry::instance().find(n), nullptr) << n << " is not registered";
    }
}

TEST_F(Coverage, EveryScriptAppearsInAtLeastOneLevel) {
    engine::Scene scene("GamePlay", -1);
    std::string err;
    // Stops the test on failure, since the checks that follow need the loaded scene.
    ASSERT_TRUE(engine::SceneLoader::load_file(std::string(SKYRUN_SCENES_DIR) + "/GamePlay.json", scene, err)) << err;
    const engine::GameObject* levels = nullptr;
    for (const auto& root : scene.roots())
        if (root->name == "Levels") levels = root.get();
    ASSERT_NE(levels, nullptr);
    ASSERT_EQ(levels->children().size(), 12u);

    std::map<std::string, std::set<int>> used;
    int level = 0;
    for (const auto& root : levels->children()) {
        // The level number comes from the child's position, starting at 1, and the name check ties
        // the two together: the first must be "Level01" and the last "Level12". Reordering the
        // roots therefore fails.
        ++level;
        char name[16];
        std::snprintf(name, sizeof name, "Level%02d", level);
        EXPECT_EQ(root->name, name);
        Collect(*root, level, used);
    }
    // Indexing the map gives an empty set for a type that was never met, so a missing script is
    // reported by name and the loop goes on to the rest.
    for (const auto& type : kMissionAndVehicleScripts) EXPECT_FALSE(used[type].empty()) << type << " is in no level";
}

}  // namespace
}  // namespace levels_coverage
