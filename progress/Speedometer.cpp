/*
 * Each late frame turns the followed vehicle's speed into a line of text, and that text also
 * decides visibility: an empty string hides the box. SpeedText needs no scene, so the wording can
 * be had for any kind and speed.
 */
#include "progress/Speedometer.h"

#include <cmath>
#include <cstdio>

#include "engine/core/registry.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/text.h"
#include "progress/SceneSteps.h"
#include "vehicles/FollowedVehicle.h"

SKYRUN_COMPONENT(Speedometer) {
    t.field("box", &Speedometer::box);
    t.field("speed", &Speedometer::speed);
}

namespace {

// The body that carries the vehicle: its own, else a parent's.
const engine::Rigidbody* BodyOf(const engine::GameObject& vehicle) {
    // The nearest body going up the parents wins, the vehicle's own first.
    for (const engine::GameObject* g = &vehicle; g; g = g->parent())
        if (const auto* body = g->get_component<engine::Rigidbody>()) return body;
    return nullptr;
}

}  // namespace

std::string Speedometer::SpeedText(VehicleKind kind, float metres_per_second) {
    const float v = std::max(0.0f, metres_per_second);
    char buf[32];
    switch (kind) {
        case VehicleKind::Car:
        case VehicleKind::Truck:
            // 15 m/s times 3.6 gives 54, rounded to a whole number.
            std::snprintf(buf, sizeof buf, "SPD %ld km/h", std::lround(v * 3.6f));
            return buf;
        case VehicleKind::Diver:
            std::snprintf(buf, sizeof buf, "SPD %.1f m/s", static_cast<double>(v));
            return buf;
        default: return {};
    }
}

void Speedometer::on_start() { HideObject(box); }

// After the frame's physics and the cameras' moves, as the flight readout.
void Speedometer::on_late_frame() {
    const engine::GameObject* vehicle = FollowedVehicle();
    std::string said;
    if (vehicle && vehicle->active_in_hierarchy()) {
        const engine::Rigidbody* body = BodyOf(*vehicle);
        // A vehicle without a body reads as 0, so a car still shows its box.
        said = SpeedText(KindOf(*vehicle), body ? glm::length(body->velocity()) : 0.0f);
    }
    SetObjectShown(box, !said.empty());
    // When hidden, the label keeps its last text.
    if (engine::Text* t = speed.get(); t && !said.empty()) t->text = said;
}
