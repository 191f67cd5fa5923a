// Small steps the level scripts share: show or hide a wired object that may be missing.
//
//   ShowObject(pnGameOver);   HideObject(pnGamePlay);
//
// A field left empty in the scene (or an object already destroyed) skips the step, so a
// level that lacks one panel or view still plays to its end.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/ref.h"

inline void SetObjectShown(const engine::Ref<engine::GameObject>& go, bool shown) {
    if (engine::GameObject* g = go.get()) g->set_active(shown);
}
inline void ShowObject(const engine::Ref<engine::GameObject>& go) { SetObjectShown(go, true); }
inline void HideObject(const engine::Ref<engine::GameObject>& go) { SetObjectShown(go, false); }
