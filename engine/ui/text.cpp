/*
 * Binds the label's fields to scene data and has no other logic.
 */
#include "engine/ui/text.h"

namespace engine {

SKYRUN_COMPONENT(Text) {
    t.field("text", &Text::text);
    t.field("font_size", &Text::font_size);
    t.field("color", &Text::color);
    t.field("align", &Text::align);
}

}  // namespace engine
