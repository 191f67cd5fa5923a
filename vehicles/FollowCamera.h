// FollowCamera: a chase camera for a vehicle with a rigid body. Fixed pitch, damped yaw
// after the vehicle's heading, a set distance behind and above it, pulled in when a masked
// collider blocks the view, field of view widening with speed; the camera button cycles
// through fixed viewpoints and back to following. While following, the camera key
// (camera_view.h) cycles the followed kind's view: this chase, a near chase (kNearDistance
// and kNearHeight of it) and the cockpit, from the seat of the vehicle (SeatOf).
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/fx/camera_view.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/registry.h"
#include "vehicles/FollowedVehicle.h"

namespace engine {
class Rigidbody;
}

class FollowCamera : public engine::Component {
public:
    engine::Ref<engine::GameObject> Target;
    float smooth = 0.3f;
    float distance = 5;
    float height = 1;
    float Angle = 20;
    std::vector<engine::Ref<engine::GameObject>> cameraSwitchView;
    engine::LayerMask lineOfSightMask;

    // Camera button: follow, view 1 … view N, follow.
    void CameraSwitch();
    // Distance along `direction` from `target` to the first masked collider, at most
    // `distance`.
    float AdjustLineOfSight(const engine::vec3& target, const engine::vec3& direction) const;

    static constexpr float kNearDistance = 0.6f, kNearHeight = 0.7f;
    // The view of the last placement while following.
    engine::CameraView View() const { return view; }
    // The settings' name of a vehicle kind ("" for none), and where its seat is on it.
    static const char* ControlKindName(VehicleKind kind);
    static engine::vec3 SeatOf(VehicleKind kind);

    int SwitchIndex() const { return Switch; }
    double SpeedNow() const { return Speed; }

    void on_start() override;
    void on_late_frame() override;

private:
    engine::Ref<engine::GameObject> target;
    float yVelocity = 0;
    float xVelocity = 0;  // pitch is fixed at Angle; kept for the scene's tuning
    int Switch = 0;
    engine::Ref<engine::Rigidbody> rb;
    double Speed = 0;
    engine::CameraView view = engine::CameraView::Chase;
};
