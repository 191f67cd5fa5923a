// A scene for the goal scripts: a level controller with its panels, plus what each test
// adds (vehicles with bodies and colliders, goal zones with trigger volumes). Vehicles
// reach a goal by being placed inside its trigger volume; the physics world reports the
// entry at its next step.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "progress/GameManager.h"
#include "support/engine_fixture.h"


namespace missions_test {

using nlohmann::json;

json Obj(const std::string& name, json components = json::array(), json children = json::array(),
         bool active = true);
json Comp(const std::string& type, json fields = json::object());
json At(json object, float x, float y, float z);
// A body without gravity and a 1-unit box, tagged.
json Vehicle(const std::string& name, const std::string& tag, float x, float z, json extra = json::array());
// A 4-unit trigger box with the given scripts (and a mini-map marker when `marker`).
json Zone(const std::string& name, float x, float z, json scripts, bool marker = true, bool active = true);
json Label(const std::string& name, const std::string& text = "");

class MissionTest : public skyrun_test::EngineTest {
protected:
    void SetUp() override;

    // Builds "GamePlay" from the controller's objects and `objects`, loads it, runs the
    // first frame.
    void Start(json objects);

    GameManager& gm();
    bool Completed();  // the level-complete panel is up
    bool Failed();     // the game-over panel is up
    std::string Text(const std::string& path);
    double Now() { return eng().time().now; }

    // Moves an object (teleport; the physics world notices).
    void Place(const std::string& path, float x, float y, float z);
    // Places `vehicle` at the zone's centre and steps frames until `reacted()` holds (at
    // most 0.5 s); returns the game time of that frame. Fails the test when it never does.
    double Enter(const std::string& vehicle, const std::string& zone, std::function<bool()> reacted);
    // Steps 1/60 s frames until `seconds` of game time have passed.
    void RunGame(double seconds);
    // Steps frames until `pred` holds (at most `limit` s of game time); the time it held,
    // or -1.
    double RunUntil(std::function<bool()> pred, double limit);
    // Game time of the first log line equal to `text`, or -1.
    double LoggedAt(const std::string& text);
};

}  // namespace missions_test
