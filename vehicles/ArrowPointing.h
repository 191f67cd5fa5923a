// ArrowPointing: turns a pointer about the vertical towards its destination while the
// destination is nearer than 100 units.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

class ArrowPointing : public engine::Component {
public:
    engine::Ref<engine::GameObject> Destination;  // its transform is the point to aim at

    void on_frame() override;
};
