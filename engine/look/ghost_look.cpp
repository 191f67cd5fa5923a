/*
 * Hands every caller the same mutable GhostLook, built on the first call.
 */
#include "engine/look/ghost_look.h"

namespace engine {

GhostLook& ghost_look() {
    static GhostLook look;
    return look;
}

}  // namespace engine
