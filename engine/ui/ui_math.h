// Small helpers shared by the widgets (and the audio sources) for their kept-in-range values.
#pragma once

namespace engine {

// v kept within [lo, hi]; a NaN (a broken tween, a 0/0 in a script) lands on `lo` so a
// widget never stores a value outside its range.
inline float clamp_to_range(float v, float lo, float hi) {
    if (!(v >= lo)) return lo;
    if (v > hi) return hi;
    return v;
}

}  // namespace engine
