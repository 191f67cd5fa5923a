// CrossPromo: the promo interstitial. One game of the maker's feed, shown over every other
// canvas with its title and a large picture, until the player opens it or closes it.
//
//   requestQuendaAds()   fetch the feed again (the pick advances once per read)
//   showQuendaAds()      show the promo, once a feed has been read and its picture is in
//   goPromoGame()        open the picked game's link (http or https only), then close
//   closePromoGame()     hide the promo and fetch the feed again: the next show offers the
//                        next game
//   pickGame             the game number picked last, for every CrossPromo of the run
//
// Sits on a child of the promo's canvas object, beside a canvas group (opacity). Its feed
// routine starts by itself before its first frame; every run of it raises the canvas above
// all others and hides the promo. A feed whose picked games all link to this app is fetched
// at most once per game of the rotation in a row. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "promo/PromoFeed.h"

namespace engine {
class Canvas;
class CanvasGroup;
class RawImage;
class Text;
namespace net {
class Download;
}
}  // namespace engine

class CrossPromo : public engine::Component {
private:
    std::string promoText;
    std::string thumbURL;
    std::string link;

public:
    std::string crossPromoXMLUrlIOS = promo::apple_feed_url();
    std::string crossPromoXMLUrlWeb = promo::google_feed_url();
    std::string crossPromoXMLUrlAndroid = promo::google_feed_url();

private:
    std::shared_ptr<engine::net::Download> www;  // the picked game's picture
    engine::Ref<engine::Canvas> thisCanv;        // the parent's canvas: the promo's own

public:
    engine::Ref<engine::Text> txtTitle;          // else the label of "_t8t_title"
    engine::Ref<engine::RawImage> imgPromo512;   // else the raw image of "_promo512"

private:
    bool network = false;  // a feed has been downloaded and read through
    int32_t countAds = 3;  // games in the rotation; a feed's count replaces it

public:
    static double pickGame;

    void requestQuendaAds();
    void showQuendaAds();
    void goPromoGame();
    void closePromoGame();

    void on_start() override;

private:
    // One read of the feed. `ownAppMatches` counts the own-app matches in a row that led
    // to this fetch (0 when a player's action or the start asked for it).
    engine::Routine FetchFeed(int ownAppMatches);
    engine::Routine setThumb();
    bool ProcessGamesCount(const pugi::xml_document& doc);
    bool ProcessGames(const pugi::xml_document& doc, int ownAppMatches);
    void RaiseCanvas();
    engine::CanvasGroup* group() const;
};
