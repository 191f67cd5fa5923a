// Tweens: the anchored position of a UI rectangle eased to a target over game time.
//
//   tweens().move_x(rect, -175, 1.0)                       x only, default easing
//   tweens().move(rect, {x, y}, 0.5, {.delay = 0.2, .ease = Ease::OutQuad})
//   tweens().cancel(rect)                                  stop every tween of rect where it stands
//   tweens().is_tweening(rect), tweens().count()           state (tests, tools)
//   ease(curve, t)                                         the curves themselves
//
// Time is scaled game time (time().now), so a time scale of 0 holds every tween. A tween
// waits out its delay, then takes the rectangle's position at that moment as its start and
// reaches the target exactly once `seconds` have passed. Positions are written once a
// frame in the late phase, after every script has run. Several tweens of one element run
// side by side; the one started last writes last. A tween whose rectangle is destroyed
// ends quietly; an inactive object goes on moving (its position is plain data).
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {

class RectTransform;

enum class Ease {
    Linear,
    InQuad,     // slow start
    OutQuad,    // fast start, slowing to rest
    InOutQuad,  // slow at both ends: the default
};

inline constexpr Ease kDefaultEase = Ease::InOutQuad;

// The curve at t (t kept within 0..1): 0 at 0, 1 at 1.
float ease(Ease curve, float t);

struct TweenOptions {
    double delay = 0;          // seconds of game time before the tween starts moving
    Ease ease = kDefaultEase;
};

using TweenId = std::uint64_t;  // 0 is never a tween

class Tweens : public Subsystem {
public:
    // Moves the x of rect.anchored_position from where it is to `to_x`; y is left alone.
    TweenId move_x(RectTransform& rect, float to_x, double seconds, TweenOptions options = {});
    // Moves both x and y from where they are to `to`.
    TweenId move(RectTransform& rect, vec2 to, double seconds, TweenOptions options = {});

    // Stops every tween of `rect` without moving it further (no jump to the end).
    // Returns how many were stopped.
    int cancel(const RectTransform& rect);
    // Stops one tween; false when it has already ended.
    bool cancel(TweenId id);

    bool is_tweening(const RectTransform& rect) const;
    size_t count() const { return tweens_.size(); }

    void late_phase() override;

private:
    struct Tween {
        TweenId id = 0;
        Ref<RectTransform> rect;
        bool x_only = false;
        vec2 from{0, 0};
        vec2 to{0, 0};
        double begins_at = 0;  // game time at which the delay is over
        double seconds = 0;
        Ease ease = kDefaultEase;
        bool begun = false;
        bool finished = false;
    };

    TweenId add(RectTransform& rect, bool x_only, vec2 to, double seconds, const TweenOptions& options);

    std::vector<Tween> tweens_;
    TweenId next_id_ = 1;
};

// The running engine's tweens (made on first use).
inline Tweens& tweens() { return engine().subsystem<Tweens>(); }

}  // namespace engine
