/*
 * Offers two scene operations, one loading "Demo" and one requesting an advert, which does nothing
 * without a facade.
 */
#include "ads/ShowFb.h"

#include "ads/KorvexSdk.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"

SKYRUN_COMPONENT(ShowFb) {
    t.op("Demo", &ShowFb::Demo);
    t.op("Show", &ShowFb::Show);
}

void ShowFb::Demo() { engine::load_scene("Demo"); }

void ShowFb::Show() {
    if (auto* ads = KorvexSdk::Instance()) ads->ShowSequence(2);
}
