// CanvasGroup: opacity and input switches for an object and everything below it.
//
//   alpha / set_alpha(a)          opacity 0..1 (the setter clamps; the renderer clamps too)
//   interactable                  false: no widget at or below this object takes input
//   blocks_raycasts               false: pointers pass through (a renderer's hit test)
//   canvas_groups_allow_input     the groups' part of the rule buttons, sliders and scrollbars apply
//   widget_accepts_input          that whole rule
//   canvas_groups_alpha           the opacity the renderer draws an object with
//
// Only enabled groups count, on the object itself and on its ancestors.
#pragma once

#include "engine/core/component.h"

namespace engine {

class GameObject;

class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocks_raycasts = true;

    void set_alpha(float a);
};

// False when an enabled group on `go` or above it has interactable == false.
bool canvas_groups_allow_input(const GameObject& go);
// False when an enabled group on `go` or above it has blocks_raycasts == false.
bool canvas_groups_block_raycasts(const GameObject& go);
// The rule for a widget taking input: its own `interactable`, the component enabled, its
// object active in the hierarchy, and no enabled group above saying otherwise.
bool widget_accepts_input(const Component& widget, bool interactable);
// Product of the (clamped) opacities of the enabled groups on `go` and above it.
float canvas_groups_alpha(const GameObject& go);

}  // namespace engine
