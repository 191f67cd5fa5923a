// KeyPressPaused: four keys for slow motion; the first in order that went down this frame
// sets the global time scale.
#pragma once

#include "engine/core/component.h"
#include "engine/input/input.h"

class KeyPressPaused : public engine::Component {
public:
    engine::KeyCode motionSlow0 = engine::KeyCode::Alpha7;   // time scale 0
    engine::KeyCode motionSlow1 = engine::KeyCode::Alpha8;   // 0.05
    engine::KeyCode motionMedium = engine::KeyCode::Alpha9;  // 0.3
    engine::KeyCode motionFast = engine::KeyCode::Alpha0;    // 1

    void on_frame() override;
};
