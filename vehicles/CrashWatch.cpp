#include "vehicles/CrashWatch.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "progress/GameManager.h"
#include "vehicles/AeroplaneController.h"
#include "vehicles/FollowedVehicle.h"

SKYRUN_COMPONENT(CrashWatch) {
    t.field("grace", &CrashWatch::grace);
    t.field("tilt", &CrashWatch::tilt);
    t.field("restSpeed", &CrashWatch::restSpeed);
}

namespace {

// A hull that rests on the ground keeps touching it; a contact gone for longer than this
// means the vehicle is off the ground (bouncing, flying) and the spell starts again.
constexpr double kContactDropout = 0.25;

// Nose or tail when the body's forward axis points this steeply (about 45°) up or down.
constexpr float kEndOn = 0.7f;

const char* Noun(VehicleKind kind) {
    switch (kind) {
        case VehicleKind::Aeroplane: return "plane";
        case VehicleKind::Helicopter: return "helicopter";
        case VehicleKind::Car: return "car";
        case VehicleKind::Truck: return "truck";
        case VehicleKind::Diver: return "diver";
        case VehicleKind::Other: break;
    }
    return "vehicle";
}

bool PlayRunning() {
    const GameManager* gm = GameManager::instance.get();
    return gm && !gm->isOver && !gm->isCompleted;
}

}  // namespace

CrashWatch::Pose CrashWatch::PoseOf(float upY, float forwardY, float tiltDegrees) {
    const float upright = std::cos(glm::radians(std::clamp(tiltDegrees, 0.0f, 180.0f)));
    if (upY >= upright) return Pose::Upright;
    if (forwardY <= -kEndOn) return Pose::OnItsNose;
    if (forwardY >= kEndOn) return Pose::OnItsTail;
    return upY < -0.5f ? Pose::OnItsBack : Pose::OnItsSide;
}

std::string CrashWatch::CrashCause(VehicleKind kind, Pose pose) {
    const std::string start = std::string(LossCause::Crashed) + ": the " + Noun(kind) + " is ";
    switch (pose) {
        case Pose::OnItsNose: return start + "on its nose";
        case Pose::OnItsTail: return start + "on its tail";
        case Pose::OnItsBack: return start + "on its back";
        case Pose::OnItsSide: return start + "on its side";
        case Pose::Upright: break;
    }
    return start + "stuck";
}

void CrashWatch::on_start() {
    wheels.clear();
    for (engine::WheelCollider* w : game_object().get_components_in_children<engine::WheelCollider>())
        wheels.emplace_back(w);
}

void CrashWatch::on_disable() {
    // Contacts that end while the vehicle is switched off never reach it: it starts afresh.
    touching.clear();
    offGroundFor = 1e9;
    upsetFor = stuckFor = 0;
}

void CrashWatch::on_collision_begin(engine::Collision& collision) {
    if (!collision.collider) return;
    for (const auto& c : touching)
        if (c.get() == collision.collider) return;
    touching.emplace_back(collision.collider);
}

void CrashWatch::on_collision_end(engine::Collision& collision) {
    std::erase_if(touching, [&](const engine::Ref<engine::Collider>& c) {
        return !c || c.get() == collision.collider;
    });
}

bool CrashWatch::Touching() {
    // A collider destroyed while touching ends its contact without a word.
    std::erase_if(touching, [](const engine::Ref<engine::Collider>& c) { return !c; });
    return !touching.empty();
}

bool CrashWatch::OnItsWheels() const {
    bool any = false;
    for (const auto& ref : wheels)
        if (const engine::WheelCollider* w = ref.get()) {
            any = true;
            if (w->is_grounded()) return true;
        }
    return !any;
}

void CrashWatch::on_physics_step() {
    const double dt = engine::time().fixed_delta;
    const bool touchingNow = Touching();
    offGroundFor = touchingNow ? 0 : offGroundFor + dt;
    if (crashed || !PlayRunning() || FollowedVehicle() != &game_object()) {
        upsetFor = stuckFor = 0;
        return;
    }
    const bool onGround = offGroundFor <= kContactDropout;
    const engine::Transform& tr = transform();
    const Pose pose = PoseOf(tr.up().y, tr.forward().y, tilt);
    upsetFor = pose != Pose::Upright && onGround ? upsetFor + dt : 0;
    const engine::Rigidbody* rb = get_component<engine::Rigidbody>();
    const float speed = rb ? glm::length(rb->velocity()) : 0.0f;
    stuckFor = pose == Pose::Upright && onGround && speed < restSpeed && !OnItsWheels() ? stuckFor + dt : 0;
    // Compared with a hair's allowance, so a grace of whole steps ends on its last step.
    if (upsetFor >= grace - 1e-9) Crash(CrashCause(KindOf(game_object()), pose));
    else if (stuckFor >= grace - 1e-9) Crash(CrashCause(KindOf(game_object()), Pose::Upright));
}

void CrashWatch::Crash(const std::string& cause) {
    crashed = true;
    if (AeroplaneController* plane = get_component<AeroplaneController>()) plane->Immobilize();
    GameManager::FailBecause(cause);
    if (GameManager* gm = GameManager::instance.get()) gm->GameOver();
}
