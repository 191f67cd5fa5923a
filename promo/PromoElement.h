// PromoElement: what PromoBanner and PromoIcon share. One game of the maker's feed shown in
// a small element, a picture and a title; it needs no show call and appears by itself once
// the picked game's picture has arrived in full.
//
//   goPromoGame()   open the game's link (http or https only) and fetch the next game; the
//                   element hides until that game's picture is in
//
// Sits on the element's object beside a canvas group, whose opacity alone hides and shows
// it. The feed routine starts by itself before the first frame. Each class keeps its own
// pick for the run and its own log lines. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "promo/PromoFeed.h"

namespace engine {
class CanvasGroup;
class RawImage;
class Text;
}  // namespace engine

class PromoElement : public engine::Component {
public:
    std::string crossPromoXMLUrlIOS = promo::apple_feed_url();
    std::string crossPromoXMLUrlWeb = promo::google_feed_url();
    std::string crossPromoXMLUrlAndroid = promo::google_feed_url();
    engine::Ref<engine::RawImage> promoImage;

    void goPromoGame();
    void on_start() override;

protected:
    // The log lines that tell the two elements apart.
    struct Lines {
        const char* error_prefix;  // before a feed or picture fault
        const char* name_matched;  // the own-app game was picked
        const char* name;          // this element, in the fetch-limit line
    };
    explicit PromoElement(Lines lines) : lines_(lines) {}
    virtual engine::Text* label() const = 0;
    virtual double& pick() = 0;

private:
    std::string promoText;
    std::string thumbURL;
    std::string link;
    int32_t countAds = 3;
    Lines lines_;

    // One read of the feed; `ownAppMatches` counts own-app picks in a row, as in CrossPromo.
    engine::Routine FetchFeed(int ownAppMatches);
    engine::Routine setThumb();
    bool ProcessGamesCount(const pugi::xml_document& doc);
    bool ProcessGames(const pugi::xml_document& doc, int ownAppMatches);
    engine::CanvasGroup* group() const;
};
