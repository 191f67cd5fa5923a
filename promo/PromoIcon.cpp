/*
 * Registers the icon's fields and its goPromoGame operation, and gives PromoElement the icon's log
 * lines and label.
 */
#include "promo/PromoIcon.h"

#include "engine/core/registry.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"

SKYRUN_COMPONENT(PromoIcon) {
    t.field("gameName", &PromoIcon::gameName);
    t.field("crossPromoXMLUrlIOS", &PromoIcon::crossPromoXMLUrlIOS);
    t.field("crossPromoXMLUrlWeb", &PromoIcon::crossPromoXMLUrlWeb);
    t.field("crossPromoXMLUrlAndroid", &PromoIcon::crossPromoXMLUrlAndroid);
    t.field("promoImage", &PromoIcon::promoImage);
    t.op("goPromoGame", &PromoIcon::goPromoGame);
}

// From zero, the first pick is game 1 whatever the count.
double PromoIcon::pickGame = 0;

PromoIcon::PromoIcon() : PromoElement({"ICON ERROR: ", "ICON name matched", "ICON"}) {}

engine::Text* PromoIcon::label() const { return gameName.get(); }
