/*
 * Binds the key list and tells whether a key is in it; an empty list answers none.
 */
#include "engine/ui/key_shortcut.h"

#include <algorithm>

#include "engine/core/registry.h"

namespace engine {

SKYRUN_COMPONENT(KeyShortcut) { t.field("keys", &KeyShortcut::keys); }

bool KeyShortcut::answers(KeyCode k) const { return std::find(keys.begin(), keys.end(), k) != keys.end(); }

}  // namespace engine
