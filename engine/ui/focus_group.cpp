/*
 * Binds the group's settings to scene data; the component holds them and moves no focus itself.
 */
#include "engine/ui/focus_group.h"

#include "engine/core/registry.h"
#include "engine/ui/button.h"

namespace engine {

SKYRUN_COMPONENT(FocusGroup) {
    t.field("first", &FocusGroup::first);
    t.field("back", &FocusGroup::back);
    t.field("modal", &FocusGroup::modal);
    t.field("space_presses", &FocusGroup::space_presses);
}

}  // namespace engine
