// TipBand: tips and instruction panels take turns in one place instead of piling up over
// the view. The game shows and hides its tips as it always has (their active flags are the
// game's); the band only decides which of the shown ones is drawn.
//
//   tips              the tip objects, laid out by the scene in the same band of the screen
//   default_seconds   how long a tip is drawn once shown, unless it carries a Tip
//   Tip.seconds       that tip's own time; 0: as long as it is shown (a tutorial message that
//                     waits for its OK)
//   hidden_while      panels (the briefing, pause, the end panels) that put the band away
//                     while any of them is up: no tip is drawn or takes input, and the
//                     shown tips' times wait until the panels go
//
// Each late frame: of the shown tips whose time has not run out, the one shown last is drawn;
// the others fade out and take no input (a CanvasGroup the band adds to each tip), and come
// back in turn when the newer one goes or its time is up. One tip at a time: the next one
// fades in only once the last one has faded out, so two never cross-fade. Time is game time,
// so a paused game holds its tips. After close_all() (the play has ended) none is drawn,
// whatever is shown.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {

class CanvasGroup;
class GameObject;

class Tip : public Component {
public:
    float seconds = 6;
};

class TipBand : public Component {
public:
    std::vector<Ref<GameObject>> tips;
    float default_seconds = 6;
    std::vector<Ref<GameObject>> hidden_while;

    void on_start() override;
    void on_late_frame() override;

    // The tip drawn now (after the last late frame), or null.
    GameObject* drawn() const { return drawn_.get(); }
    // From now on the band draws no tip and the one drawn goes at once, so an end panel's
    // words stand alone; tips shown later (a gate passed behind the panel) stay hidden too.
    void close_all();
    // Whether a panel of hidden_while is up (after the last late frame).
    bool put_away() const { return put_away_; }

private:
    struct Shown {
        Ref<CanvasGroup> group;
        bool was_shown = false;
        double shown_at = 0;
        long long order = 0;
    };
    std::vector<Shown> shown_;
    Ref<GameObject> drawn_;
    long long next_order_ = 0;
    bool closed_ = false;
    double last_now_ = 0;
    bool put_away_ = false;
};

}  // namespace engine
