/*
 * Slides a UI rectangle to a set anchored position with a tween and puts it back on request. The
 * start and target positions are read together when the rectangle is taken, on start or at the
 * first Play() or Back() if that comes earlier.
 */
#include "frontend/AnimateLevelButtons.h"

#include "engine/core/registry.h"
#include "engine/fx/tween.h"
#include "engine/ui/rect_transform.h"

SKYRUN_COMPONENT(AnimateLevelButtons) {
    t.field("xAxis", &AnimateLevelButtons::xAxis);
    t.field("yAxis", &AnimateLevelButtons::yAxis);
    t.field("time", &AnimateLevelButtons::time);
    t.field("delay", &AnimateLevelButtons::delay);
    t.op("Play", &AnimateLevelButtons::Play);
    t.op("Back", &AnimateLevelButtons::Back);
}

void AnimateLevelButtons::on_start() { TakeRect(); }

void AnimateLevelButtons::TakeRect() {
    rect = get_component<engine::RectTransform>();
    if (rect) startingpos = engine::vec3(rect->anchored_position, 0);
    // The target is copied here, so later changes to xAxis or yAxis do not reach Play() until the
    // rectangle is taken again.
    final_pos = engine::vec3(xAxis, yAxis, 0);
}

void AnimateLevelButtons::Play() {
    // The event that shows a page may also start its buttons' slides, before their first
    // frame; they take their rectangle then.
    if (!rect) TakeRect();
    if (!rect) return;
    engine::tweens().move(*rect, engine::vec2(final_pos.x, final_pos.y), time,
                          {.delay = delay, .ease = engine::Ease::OutQuad});
}

void AnimateLevelButtons::Back() {
    if (!rect) TakeRect();
    if (!rect) return;
    // The tween is cancelled first, or it would go on moving the rectangle after the reset.
    engine::tweens().cancel(*rect);
    rect->anchored_position = engine::vec2(startingpos.x, startingpos.y);
}
