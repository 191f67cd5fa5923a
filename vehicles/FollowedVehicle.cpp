/*
 * Finds the player's vehicle by looking at which camera is active and what it targets, then
 * classifies a vehicle by its components. The list of cameras is kept between calls and rebuilt
 * when the engine hands out a different component snapshot. Whether a camera counts is decided
 * afresh on each call.
 */
#include "vehicles/FollowedVehicle.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/vehicle/car_camera.h"
#include "engine/vehicle/car_controller.h"
#include "missions/DiverController1.h"
#include "vehicles/AeroplaneController.h"
#include "vehicles/FollowCamera.h"
#include "vehicles/HelicopterController.h"

engine::GameObject* FollowedVehicle() {
    // Asked every frame by the HUD: the scenes' cameras are found once per change of the
    // hierarchy (types compared by their registry entry), and only they are looked at.
    static const engine::TypeInfo* const car_camera = engine::Registry::instance().find(typeid(engine::CarCamera));
    // Both lookups run on the first call and are kept, so the camera types must be registered
    // before then.
    static const engine::TypeInfo* const chase_camera = engine::Registry::instance().find(typeid(FollowCamera));
    // Held weakly so the cache does not keep an old snapshot alive. Once that snapshot is freed,
    // lock() gives null and differs from the current one, so a new list at the same address cannot
    // pass for the old.
    static std::weak_ptr<const std::vector<engine::Component*>> walked;
    static std::vector<engine::Component*> cameras;
    const auto all = engine::engine().components_snapshot();
    if (walked.lock() != all) {
        cameras.clear();
        for (engine::Component* c : *all)
            if (const engine::TypeInfo* t = c->type_info(); t && (t == car_camera || t == chase_camera)) cameras.push_back(c);
        walked = all;
    }
    engine::GameObject* chased = nullptr;
    for (engine::Component* c : cameras) {
        const engine::TypeInfo* t = c->type_info();
        // Enabled and active state are tested here and not while collecting, so that switching a
        // camera on or off counts without a rebuild.
        if (c->is_destroyed() || !c->enabled() || !c->game_object().active_in_hierarchy()) continue;
        engine::GameObject* target = t == car_camera ? static_cast<engine::CarCamera*>(c)->target.get()
                                                     : static_cast<FollowCamera*>(c)->Target.get();
        if (!target || target->is_destroyed()) continue;
        // A car camera wins at once, even if a chase camera came earlier in the list; the first
        // usable chase target is just remembered in case no car camera qualifies.
        if (t == car_camera) return target;
        if (!chased) chased = target;
    }
    return chased;
}

VehicleKind KindOf(const engine::GameObject& vehicle) {
    if (vehicle.get_component<AeroplaneController>()) return VehicleKind::Aeroplane;
    if (vehicle.get_component<HelicopterController>()) return VehicleKind::Helicopter;
    if (vehicle.get_component<DiverController1>()) return VehicleKind::Diver;
    if (vehicle.get_component<engine::CarController>()) {
        std::string name = vehicle.name;
        // Lower-casing a copy makes the match ignore case, so "BigTruck" counts as a truck. The
        // unsigned char parameter matters because tolower is undefined for negative values.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        return name.find("truck") != std::string::npos ? VehicleKind::Truck : VehicleKind::Car;
    }
    return VehicleKind::Other;
}
