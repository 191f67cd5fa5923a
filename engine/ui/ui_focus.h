// Keyboard and game-controller focus on the UI: which widget Enter presses, where the
// arrows move, what Esc backs out of. Device-free: the player's devices (player_devices.h)
// turn keys and pad buttons into UiActions and hand them here, headless and in a window.
//
//   refresh(window)       follows the screen: the topmost active FocusGroup (draw order:
//                         canvas sorting order, then scene order) is the group; when the group
//                         changes, or the focused widget stops taking input or goes, focus goes
//                         to the group's first choice
//   act(action)           one action on the group; true when the UI used it (the key then
//                         reaches nothing else this frame)
//   shortcut(key)         presses the Button of a KeyShortcut that answers `key` and may act
//                         now; true when one did
//   group(), focused()    what the painter draws the highlight on
//   set_key_overlay(...)  something drawn over every canvas that takes all keys while it is
//                         up (the house adverts): Back goes to it, nothing else does
//
// Moving: Up/Down/Left/Right go to the nearest widget that way (rect centres in the window's
// layout, sideways offset counting double); Next/Previous go round in scene order. On a
// focused Slider, Left/Right change its value by a twentieth of its range. Locked (not
// interactable) buttons can be focused, so the player sees them, but pressing them does what
// a click does: nothing.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/input/input.h"

namespace engine {

class Component;
class FocusGroup;

enum class UiAction { Up, Down, Left, Right, Next, Previous, Press, Back };

class UiFocus {
public:
    void refresh(vec2 window);
    bool act(UiAction a, vec2 window);
    bool shortcut(KeyCode key);

    FocusGroup* group() const { return group_.get(); }
    Component* focused() const { return focused_.get(); }
    // The group is modal: arrows, Tab, Enter and Esc belong to the UI while it is up.
    bool modal() const;
    bool space_presses() const;

    // Widgets of a group in scene order (Buttons and Sliders that are active, not under a
    // nested group).
    static std::vector<Component*> widgets_of(const FocusGroup& g);

private:
    Component* first_choice(const FocusGroup& g) const;
    bool move(UiAction a, vec2 window);
    Ref<FocusGroup> group_;
    Ref<Component> focused_;
    bool chosen_by_player_ = false;
};

struct KeyOverlay {
    std::function<bool()> up;     // an overlay is on screen
    std::function<void()> back;   // Esc / pad B on it (closes it once its close is enabled)
};
void set_key_overlay(KeyOverlay overlay);
const KeyOverlay& key_overlay();
bool key_overlay_up();

}  // namespace engine
