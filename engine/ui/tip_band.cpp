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
    // Who is up, and since when: a tip shown again starts its time again.
    int best = -1;
    for (size_t i = 0; i < tips.size(); ++i) {
        GameObject* g = tips[i].get();
        Shown& s = shown_[i];
        const bool up = g && g->active_in_hierarchy();
        if (up && !s.was_shown) {
            s.shown_at = now;
            s.order = ++next_order_;
        }
        s.was_shown = up;
        if (!up) continue;
        const Tip* tip = g->get_component<Tip>();
        const float seconds = tip ? tip->seconds : default_seconds;
        if (seconds > 0 && now - s.shown_at >= seconds) continue;
        if (best < 0 || s.order > shown_[static_cast<size_t>(best)].order) best = static_cast<int>(i);
    }
    drawn_ = best >= 0 ? tips[static_cast<size_t>(best)].get() : nullptr;
    // A quick fade either way; only the drawn tip takes clicks and keys.
    const float step = static_cast<float>(time().unscaled_delta) * 6;
    for (size_t i = 0; i < tips.size(); ++i) {
        CanvasGroup* c = shown_[i].group.get();
        if (!c) continue;
        const bool on = static_cast<int>(i) == best;
        c->set_alpha(on ? std::min(1.0f, c->alpha + step) : std::max(0.0f, c->alpha - step));
        c->interactable = on;
        c->blocks_raycasts = on;
    }
}

}  // namespace engine
