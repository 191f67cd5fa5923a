/*
 * Gives PromoElement what is particular to the banner: its log wording, its label and its own pick
 * counter. The base class does the fetching and showing, and asks for these through label() and
 * pick().
 */
#include "promo/PromoBanner.h"

#include "engine/core/registry.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"

SKYRUN_COMPONENT(PromoBanner) {
    t.field("bannerText", &PromoBanner::bannerText);
    t.field("crossPromoXMLUrlIOS", &PromoBanner::crossPromoXMLUrlIOS);
    t.field("crossPromoXMLUrlWeb", &PromoBanner::crossPromoXMLUrlWeb);
    t.field("crossPromoXMLUrlAndroid", &PromoBanner::crossPromoXMLUrlAndroid);
    t.field("promoImage", &PromoBanner::promoImage);
    t.op("goPromoGame", &PromoBanner::goPromoGame);
}

double PromoBanner::pickGame = 0;

PromoBanner::PromoBanner() : PromoElement({"Quenda icon ERROR: ", "quenda icon name matched", "Quenda icon"}) {}

engine::Text* PromoBanner::label() const { return bannerText.get(); }
