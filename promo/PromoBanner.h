// PromoBanner: one game of the maker's feed as a banner, a picture and a title
// (see PromoElement for the behaviour both share).
//
//   bannerText      the label for the picked game's title
//   pickGame        the game number picked last, for every PromoBanner of the run (apart
//                   from the picks of CrossPromo and PromoIcon)
#pragma once

#include "promo/PromoElement.h"

class PromoBanner : public PromoElement {
public:
    engine::Ref<engine::Text> bannerText;
    static double pickGame;

    PromoBanner();

protected:
    engine::Text* label() const override;
    double& pick() override { return pickGame; }
};
