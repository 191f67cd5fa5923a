// ScoreFlash: "+10" beside the score for about a second whenever the aeroplane score
// (AeroplaneController::points) rises: a ring, a checkpoint, a landing. Gains that come
// while it shows add up ("+20"); the last part of the second fades it out.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace engine {
class Text;
}

class ScoreFlash : public engine::Component {
public:
    engine::Ref<engine::GameObject> box;  // shown while it flashes
    engine::Ref<engine::Text> label;
    float seconds = 1;  // game time shown
    float fade = 0.3f;  // the last part of it, fading out

    void on_start() override;
    void on_frame() override;

private:
    int seen = 0;      // the score last looked at
    int gained = 0;    // what the flash shows
    double shownAt = -1;
    float alpha = 1;   // the label's own, before fading
};
