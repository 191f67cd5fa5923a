// CrashWatch: ends the play as a crash when the player's vehicle can no longer go on: it lies
// on its nose, tail, back or side against the ground, or it is stuck (at rest on its body with
// none of its wheels on the ground: beached on a rock, wedged in the ground). Either must
// hold for `grace` seconds of game time, so a bounce, a roll that rights itself or a moment
// on two wheels is no crash; a vehicle standing on its wheels or skids never is one.
//
// It sits on the vehicle's rigid body (its hull's contacts reach it there) and watches only
// while the view follows that vehicle and the play is still running. The check runs in the
// physics steps, so a recording replays it exactly. On a crash it names the cause ("Crashed:
// the plane is on its nose", see CrashCause) and ends the play through the level
// controller's GameOver; the view stays on the vehicle, and an aeroplane's engine winds down.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class Collider;
class WheelCollider;
}  // namespace engine

enum class VehicleKind;

class CrashWatch : public engine::Component {
public:
    // How the vehicle lies, worst first; Upright is no crash.
    enum class Pose { Upright, OnItsNose, OnItsTail, OnItsBack, OnItsSide };

    float grace = 2;       // game seconds a crash must last
    float tilt = 60;       // degrees off upright that count as upset
    float restSpeed = 0.5f;  // m/s: below this a vehicle on its body is stuck

    // How a body whose up and forward axes point this way (world, unit) lies.
    static Pose PoseOf(float upY, float forwardY, float tiltDegrees);
    // What the game-over panel says: "Crashed: the car is on its side", "Crashed: the truck
    // is stuck" (a stuck vehicle is given as Upright).
    static std::string CrashCause(VehicleKind kind, Pose pose);

    // Game seconds the present upset or stuck spell has lasted (0 when there is none).
    double UpsetSeconds() const { return upsetFor; }
    double StuckSeconds() const { return stuckFor; }

    void on_start() override;
    void on_disable() override;
    void on_physics_step() override;
    void on_collision_begin(engine::Collision& collision) override;
    void on_collision_end(engine::Collision& collision) override;

private:
    bool Touching();
    bool OnItsWheels() const;  // true too for a vehicle without wheels
    void Crash(const std::string& cause);

    std::vector<engine::Ref<engine::Collider>> touching;  // solid colliders the hull touches
    std::vector<engine::Ref<engine::WheelCollider>> wheels;
    double upsetFor = 0;
    double stuckFor = 0;
    double offGroundFor = 1e9;  // since the hull last touched anything (a resting contact may drop out)
    bool crashed = false;
};
