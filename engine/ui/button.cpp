/*
 * Each method asks the shared widget rule first and fires its own event only if input is allowed.
 * No pressed state is kept, so the caller is responsible for the order of press, release and
 * click.
 */
#include "engine/ui/button.h"

#include "engine/ui/canvas_group.h"

namespace engine {

SKYRUN_COMPONENT(Button) {
    t.field("interactable", &Button::interactable);
    t.field("on_click", &Button::on_click);
    t.field("on_press", &Button::on_press);
    t.field("on_release", &Button::on_release);
}

bool Button::accepts_input() const { return widget_accepts_input(*this, interactable); }

bool Button::click() {
    if (!accepts_input()) return false;
    on_click.fire();
    return true;
}

bool Button::press() {
    if (!accepts_input()) return false;
    on_press.fire();
    return true;
}

bool Button::release() {
    if (!accepts_input()) return false;
    on_release.fire();
    return true;
}

}  // namespace engine
