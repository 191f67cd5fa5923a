// PromoIcon: one game of the maker's feed as an icon, a picture and the game's name
// (see PromoElement for the behaviour both share).
//
//   gameName        the label for the picked game's title
//   pickGame        the game number picked last, for every PromoIcon of the run (apart
//                   from the picks of CrossPromo and PromoBanner)
#pragma once

#include "promo/PromoElement.h"

class PromoIcon : public PromoElement {
public:
    engine::Ref<engine::Text> gameName;
    static double pickGame;

    PromoIcon();

protected:
    engine::Text* label() const override;
    double& pick() override { return pickGame; }
};
