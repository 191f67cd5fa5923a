// AnimateLevelButtons: slides one button from where it starts to (xAxis, yAxis) and puts
// it back. Play() and Back() are bound to events in the scene.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {
class RectTransform;
}

class AnimateLevelButtons : public engine::Component {
public:
    float xAxis = 0, yAxis = 0;  // target anchored position
    float time = 0;              // seconds the slide takes
    float delay = 0;             // seconds before it starts
    engine::vec3 startingpos{0.0f};
    engine::Ref<engine::RectTransform> rect;
    engine::vec3 final_pos{0.0f};

    // Slides to final_pos with a quadratic ease-out, after `delay`.
    void Play();
    // Stops the slide where it stands and jumps back to startingpos.
    void Back();

    void on_start() override;

private:
    void TakeRect();
};
