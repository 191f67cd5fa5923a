// PlaneController: a simple slider-driven mover for a plane object; the stick turns it
// (per frame) and the slider scales a push.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class Rigidbody;
class Slider;
class Transform;
}  // namespace engine

class PlaneController : public engine::Component {
public:
    engine::Ref<engine::Slider> slider;
    engine::Ref<engine::Rigidbody> rb;
    float speed = 10;  // kept for the scene; the mover does not read it

    void on_start() override;
    void on_frame() override;

private:
    engine::Transform* trans = nullptr;
};
