#include "engine/ui/tip_band.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/ui/canvas_group.h"

namespace engine {

SKYRUN_COMPONENT(Tip) { t.field("seconds", &Tip::seconds); }

SKYRUN_COMPONENT(TipBand) {
    t.field("tips", &TipBand::tips);
    t.field("default_seconds", &TipBand::default_seconds);
    t.field("hidden_while", &TipBand::hidden_while);
}

void TipBand::on_start() {
    shown_.assign(tips.size(), Shown{});
    for (size_t i = 0; i < tips.size(); ++i)
        if (GameObject* g = tips[i].get()) {
            // Drawn only once the band has chosen it.
            CanvasGroup& c = g->add_component<CanvasGroup>();
            c.set_alpha(0);
            shown_[i].group = &c;
        }
    last_now_ = time().now;
}

void TipBand::close_all() {
    closed_ = true;
    drawn_ = nullptr;
    for (Shown& s : shown_)
        if (CanvasGroup* c = s.group.get()) {
            c->set_alpha(0);
            c->interactable = false;
            c->blocks_raycasts = false;
        }
}

void TipBand::on_late_frame() {
    if (closed_) return;
    const double now = time().now;
    put_away_ = std::any_of(hidden_while.begin(), hidden_while.end(), [](const Ref<GameObject>& p) {
        const GameObject* g = p.get();
        return g && g->active_in_hierarchy();
    });
    // Who is up, and since when: a tip shown again starts its time again.
    int best = -1;
    for (size_t i = 0; i < tips.size(); ++i) {
        GameObject* g = tips[i].get();
        Shown& s = shown_[i];
        const bool up = g && g->active_in_hierarchy();
        if (up && !s.was_shown) {
            s.shown_at = now;
            s.order = ++next_order_;
        } else if (up && put_away_) {
            // A tip's time runs only while the player can read it.
            s.shown_at += now - last_now_;
        }
        s.was_shown = up;
        if (!up) continue;
        const Tip* tip = g->get_component<Tip>();
        const float seconds = tip ? tip->seconds : default_seconds;
        if (seconds > 0 && now - s.shown_at >= seconds) continue;
        if (best < 0 || s.order > shown_[static_cast<size_t>(best)].order) best = static_cast<int>(i);
    }
    last_now_ = now;
    if (put_away_) best = -1;
    drawn_ = best >= 0 ? tips[static_cast<size_t>(best)].get() : nullptr;
    // A quick fade either way, one tip at a time: the chosen one comes in once every other
    // one is out of sight. Only the chosen tip takes clicks and keys.
    bool other_in_sight = false;
    for (size_t i = 0; i < tips.size(); ++i)
        if (const CanvasGroup* c = shown_[i].group.get(); c && static_cast<int>(i) != best && c->alpha > 0 &&
                                                           shown_[i].was_shown)
            other_in_sight = true;
    const float step = static_cast<float>(time().unscaled_delta) * 6;
    for (size_t i = 0; i < tips.size(); ++i) {
        CanvasGroup* c = shown_[i].group.get();
        if (!c) continue;
        const bool on = static_cast<int>(i) == best;
        const bool rise = on && !other_in_sight;
        // A tip the game has hidden is gone at once; shown again, it fades in from nothing.
        if (!shown_[i].was_shown) c->set_alpha(0);
        else c->set_alpha(rise ? std::min(1.0f, c->alpha + step) : std::max(0.0f, c->alpha - step));
        c->interactable = on;
        c->blocks_raycasts = on;
    }
}

}  // namespace engine
