// Private to engine/physics: the raycast vehicle that carries a body on its wheel colliders.
#pragma once

#include <vector>

#include "engine/physics/bullet_internal.h"

namespace engine::physics_detail {

// The wheels' ground probe: solid colliders only, never the car itself.
class VehicleRaycaster : public btVehicleRaycaster {
public:
    VehicleRaycaster(btCollisionWorld& world, BodyRec& self) : world_(world), self_(self) {}
    std::vector<const btCollisionObject*> hits;  // in wheel order, for this step

    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

private:
    btCollisionWorld& world_;
    BodyRec& self_;
};

// Builds the body's vehicle from its wheels (none without wheels or out of the world).
// Not an action of the world: the pre-tick drives it.
void rebuild_vehicle(btCollisionWorld& world, BodyRec& b);
// Before the step: the wheel colliders' values into the vehicle's wheels.
void apply_wheels(BodyRec& b, float dt);
// After the step: contact, suspension and spin back into the wheel records.
void read_wheels(BodyRec& b, float dt);

bool driven(const BodyRec& b);  // some wheel has motor torque
bool all_wheels_braked(const BodyRec& b);
bool all_wheels_grounded(const BodyRec& b);
bool any_wheel_grounded(const BodyRec& b);

}  // namespace engine::physics_detail
