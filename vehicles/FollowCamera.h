// FollowCamera: a chase camera for a vehicle with a rigid body. Fixed pitch, damped yaw
// after the vehicle's heading, a set distance behind and above it, pulled in when a masked
// collider blocks the view, field of view widening with speed; the camera button cycles
// through fixed viewpoints and back to following.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/registry.h"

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
};
