// AutoType: types its label's text letter by letter, then closes the panel around it
// 5 s after the last letter.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/registry.h"

namespace engine {
class Text;
}

class AutoType : public engine::Component {
public:
    float letterPause = 0.2f;   // seconds of game time between two letters
    engine::AudioClip sound;    // not used
    std::string message;        // taken from the label at start
    engine::Ref<engine::Text> txtStory;  // the label on this object

    void on_start() override;

private:
    engine::Routine TypeText();
};
