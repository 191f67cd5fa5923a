/*
 * Shows height, speed and throttle for the aircraft being followed. Each late frame asks afresh
 * which vehicle that is, takes its figures by kind, then shows or hides the box and rewrites the
 * labels. For other vehicles the box is hidden and the labels keep their old text.
 */
#include "progress/FlightReadout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "progress/SceneSteps.h"
#include "vehicles/AeroplaneController.h"
#include "vehicles/FollowedVehicle.h"

SKYRUN_COMPONENT(FlightReadout) {
    t.field("box", &FlightReadout::box);
    t.field("altitude", &FlightReadout::altitude);
    t.field("speed", &FlightReadout::speed);
    t.field("throttle", &FlightReadout::throttle);
}

namespace {

void SetLabel(const engine::Ref<engine::Text>& label, const std::string& text) {
    if (engine::Text* t = label.get()) t->text = text;
}

// Rounds to the nearest whole number, and anything below zero reads 0.
int Whole(float v) { return static_cast<int>(std::lround(std::max(0.0f, v))); }

}  // namespace

// Hidden until the first late frame finds an aircraft, so unfilled labels are not seen.
void FlightReadout::on_start() { HideObject(box); }

float FlightReadout::HeightAboveGround(const engine::GameObject& vehicle) {
    const engine::vec3 from = vehicle.transform().position();
    for (const engine::RaycastHit& hit :
         engine::raycast_all(from, engine::vec3(0, -1, 0), std::numeric_limits<float>::infinity(),
                             engine::kDefaultRaycastLayers, engine::QueryTriggers::Ignore)) {
        const engine::GameObject& what = hit.collider->game_object();
        // The ray starts at the vehicle's own position, so its own colliders and its children's
        // can be hit and must not count as ground.
        if (&what == &vehicle || what.is_descendant_of(vehicle)) continue;
        return hit.distance;
    }
    return from.y;
}

// After the frame's physics and the cameras' moves, so it reads what is drawn.
void FlightReadout::on_late_frame() {
    const engine::GameObject* vehicle = FollowedVehicle();
    float alt = 0, spd = 0, thr = 0;
    bool aircraft = false, engine_throttle = false;
    if (vehicle && vehicle->active_in_hierarchy()) {
        const VehicleKind kind = KindOf(*vehicle);
        if (kind == VehicleKind::Aeroplane) {
            const AeroplaneController* plane = vehicle->get_component<AeroplaneController>();
            // An aeroplane whose controller is switched off does not count as flown, and the box
            // hides.
            aircraft = plane->enabled();
            alt = plane->Altitude();
            spd = plane->ForwardSpeed();
            engine_throttle = true;
            thr = plane->Throttle();
        } else if (kind == VehicleKind::Helicopter) {
            aircraft = true;
            alt = HeightAboveGround(*vehicle);
            if (const auto* body = vehicle->get_component<engine::Rigidbody>()) spd = glm::length(body->velocity());
        }
    }
    SetObjectShown(box, aircraft);
    if (!aircraft) return;
    SetLabel(altitude, "ALT " + std::to_string(Whole(alt)) + " m");
    // Metres per second to km/h: 41.7 * 3.6 = 150.12, shown as 150.
    SetLabel(speed, "SPD " + std::to_string(Whole(spd * 3.6f)) + " km/h");
    // The engine's own throttle, not the lever: the lever sets how fast it moves.
    if (engine::Text* t = throttle.get()) {
        // The row is hidden for a helicopter, which leaves engine_throttle false.
        t->game_object().set_active(engine_throttle);
        if (engine_throttle) t->text = ThrottleText(thr);
    }
    // The box grows down by a row when the throttle shows.
    if (auto* r = get_component<engine::RectTransform>(); r && throttle)
        r->size.y = engine_throttle ? kRowsHeight3 : kRowsHeight2;
}

// Clamped before scaling, so 0.64 gives "THR 64 %" and 1.2 gives "THR 100 %".
std::string FlightReadout::ThrottleText(float throttle) {
    return "THR " + std::to_string(Whole(std::clamp(throttle, 0.0f, 1.0f) * 100)) + " %";
}
