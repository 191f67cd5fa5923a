// Text: a label.
//
//   text, font_size, color, align     what the renderer draws; scripts write `text`
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace engine {

enum class TextAlign { Left, Center, Right };

class Text : public Component {
public:
    using TextAlign = ::engine::TextAlign;  // also reachable as Text::TextAlign

    std::string text;
    float font_size = 24;
    vec4 color{1, 1, 1, 1};
    TextAlign align = TextAlign::Center;
};

}  // namespace engine

SKYRUN_ENUM(engine::TextAlign, {"Left", 0}, {"Center", 1}, {"Right", 2})
