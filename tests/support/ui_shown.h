// What a screen check counts as something the player sees: a text with words in it, or a
// control (button, slider, scrollbar, on-screen stick or button).
#pragma once

#include "engine/core/game_object.h"
#include "engine/input/on_screen_controls.h"
#include "engine/ui/ui.h"

namespace skyrun_test {

inline bool shown_to_the_player(const engine::GameObject& go) {
    using namespace engine;
    for (auto& c : go.components()) {
        if (c->is_destroyed() || !c->enabled()) continue;
        const Component* p = c.get();
        if (auto* t = dynamic_cast<const Text*>(p); t && !t->text.empty()) return true;
        if (dynamic_cast<const Button*>(p) || dynamic_cast<const Slider*>(p) || dynamic_cast<const Scrollbar*>(p) ||
            dynamic_cast<const OnScreenStick*>(p) || dynamic_cast<const OnScreenButton*>(p))
            return true;
    }
    return false;
}

}  // namespace skyrun_test
