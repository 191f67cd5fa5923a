/*
 * Measures a vehicle's speed and turn rate from its movement between physics steps, and builds the
 * driver that steers by them. A driver from make_driver() has no speed to go by until watch() has
 * run on two steps with the vehicle active, which is what seen() tells. A refused leg gives null
 * and a reason in why_not.
 */
#include "autopilot/Driver.h"

#include "autopilot/AeroplanePilot.h"
#include "autopilot/DiverPilot.h"
#include "autopilot/HelicopterPilot.h"
#include "autopilot/RoadDriver.h"
#include "engine/vehicle/car_controller.h"
#include "missions/DiverController1.h"
#include "vehicles/AeroplaneController.h"
#include "vehicles/HelicopterController.h"

using namespace autopilot_math;

void Driver::watch(double dt) {
    engine::GameObject* v = vehicle();
    if (!v || !v->active_in_hierarchy()) {
        samples_ = 0;  // hidden or gone: the next sighting starts afresh
        return;
    }
    const engine::vec3 p = v->transform().position();
    const float h = heading_of(v->transform().forward());
    // The first sighting only stores the pose; measured against one from before the vehicle was
    // hidden, a jump would read as speed.
    if (samples_ > 0 && dt > 0) {
        velocity_ = (p - position_) / static_cast<float>(dt);
        // Wrapped so that crossing ±180° stays a small turn: from 3.1 to -3.1 rad counts as +0.08,
        // not -6.2.
        yaw_rate_ = wrap_pi(h - heading_) / static_cast<float>(dt);
    }
    position_ = p;
    heading_ = h;
    ++samples_;
    // Comes last, so an override finds this step's position already stored.
    stepped(dt);
}

std::unique_ptr<Driver> make_driver(const RouteLeg& leg, engine::GameObject& vehicle, std::string& why_not) {
    // Writes why_not only on failure; success leaves the caller's string untouched.
    auto needs = [&](bool has, const char* what) {
        if (!has) why_not = "\"" + vehicle.path() + "\" has no " + what + " for a " + leg.kind + " leg";
        return has;
    };
    if (leg.points.empty()) {
        why_not = "the " + leg.kind + " leg of \"" + leg.vehicle + "\" has no points";
        return nullptr;
    }
    if (leg.kind == "aeroplane") {
        if (!needs(vehicle.get_component<AeroplaneController>() != nullptr, "AeroplaneController")) return nullptr;
        return std::make_unique<AeroplanePilot>(vehicle, leg);
    }
    if (leg.kind == "helicopter") {
        if (!needs(vehicle.get_component<HelicopterController>() != nullptr, "HelicopterController")) return nullptr;
        return std::make_unique<HelicopterPilot>(vehicle, leg);
    }
    if (leg.kind == "car" || leg.kind == "truck") {
        auto* car = vehicle.get_component<engine::CarController>();
        if (!needs(car != nullptr, "CarController")) return nullptr;
        return std::make_unique<RoadDriver>(vehicle, leg);
    }
    if (leg.kind == "diver") {
        if (!needs(vehicle.get_component<DiverController1>() != nullptr, "DiverController1")) return nullptr;
        return std::make_unique<DiverPilot>(vehicle, leg);
    }
    why_not = "no driver for a leg of kind \"" + leg.kind + "\" (aeroplane, helicopter, car, truck or diver)";
    return nullptr;
}
