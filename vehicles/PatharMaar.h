// PatharMaar: pushes a falling rock straight down with an impulse every frame.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class Rigidbody;
}

class PatharMaar : public engine::Component {
public:
    float force = 0;

    void on_start() override;
    void on_frame() override;

private:
    void Push();
    engine::Ref<engine::Rigidbody> rb;
};
