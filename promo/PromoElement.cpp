/*
 * Runs the cycle the promo elements share: hide, download the feed, read its counts, pick,
 * download the picture, then show picture and title together. FetchFeed and setThumb are routines
 * that suspend while a download runs. The fields promoText, thumbURL and link carry the pick from
 * ProcessGames to setThumb and goPromoGame. Opening the link starts the cycle again.
 */
#include "promo/PromoElement.h"

#include <pugixml.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/net/download.h"
#include "engine/platform/platform.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "engine/ui/texture.h"

void PromoElement::on_start() {
    // Without the group the feed is still fetched, but the element cannot be hidden or revealed
    // through its opacity.
    if (!group()) engine::log_error(std::string(lines_.error_prefix) + "no CanvasGroup on " + game_object().path());
    start_routine(FetchFeed(0));
}

engine::CanvasGroup* PromoElement::group() const { return get_component<engine::CanvasGroup>(); }

engine::Routine PromoElement::FetchFeed(int ownAppMatches) {
    // Hidden before the first wait, so the emptied picture is not seen while the feed loads.
    if (auto* g = group()) g->set_alpha(0);
    // Hidden until the next game's picture is in: this one's pixels can go now.
    if (promoImage) promoImage->texture.reset();

    const std::string url = promo::feed_url(engine::platform().runtime_platform(), crossPromoXMLUrlAndroid,
                                            crossPromoXMLUrlIOS, crossPromoXMLUrlWeb);
    auto feed = engine::net::get(url);
    co_await engine::until_done(feed);

    if (!feed->error().empty()) {
        engine::log(std::string(lines_.error_prefix) + feed->error());
        co_return;
    }
    pugi::xml_document doc;
    std::string fault;
    if (!promo::parse_feed(feed->text(), doc, fault)) {
        engine::log_error(std::string(lines_.error_prefix) + "feed " + url + " " + fault);
        co_return;
    }
    // The counts have to be read before picking, since pick_games and the own-app limit both work
    // from countAds.
    if (!ProcessGamesCount(doc)) co_return;
    ProcessGames(doc, ownAppMatches);
}

bool PromoElement::ProcessGamesCount(const pugi::xml_document& doc) {
    std::string fault;
    if (promo::read_counts(doc, countAds, fault)) return true;
    engine::log_error(std::string(lines_.error_prefix) + "feed " + fault);
    return false;
}

bool PromoElement::ProcessGames(const pugi::xml_document& doc, int ownAppMatches) {
    std::string fault;
    // pick() refers to the subclass's own static counter, so each kind of element keeps its own
    // place in the rotation.
    const auto games = promo::pick_games(doc, countAds, pick(), engine::platform().bundle_identifier(), fault);
    for (const promo::FeedGame& game : games) {
        if (game.own_app) {
            // This app's own entry is never offered, and never replaces what is offered.
            engine::log(lines_.name_matched);
            // The + 1 counts the present match. With a limit of 3, fetches carrying 0 and 1 each
            // lead to another and the one carrying 2 stops, so a feed that keeps naming this app
            // is read three times instead of endlessly.
            if (ownAppMatches + 1 < promo::own_app_limit(countAds))
                start_routine(FetchFeed(ownAppMatches + 1));
            else
                engine::log(std::string(lines_.name) + ": this app matched " + std::to_string(ownAppMatches + 1) +
                            " times in a row; the feed is not fetched again");
            // Entries after the own one are dropped; a fetch started above makes a pick of its
            // own.
            break;
        }
        promoText = game.promoText;
        thumbURL = game.thumbURL;
        link = game.link;
        engine::log("starting thumb setting : " + thumbURL);
        start_routine(setThumb());
    }
    // Looked at after the loop, so games returned along with a fault are still handled.
    if (fault.empty()) return true;
    engine::log_error(std::string(lines_.error_prefix) + "feed " + fault);
    return false;
}

engine::Routine PromoElement::setThumb() {
    // The title that belongs with this picture, whatever a later read picks meanwhile.
    const std::string title = promoText;
    auto picture = engine::net::get(thumbURL, engine::net::Kind::Image);
    co_await engine::until_done(picture);
    const auto image = picture->image();
    // An incomplete download or a picture that could not be decoded ends here, before the label,
    // the texture or the opacity is touched.
    if (picture->progress() != 1.0f || !image) {
        engine::log_error(std::string(lines_.error_prefix) + "promo image " + picture->url() + ": " + picture->image_error());
        co_return;
    }
    if (promoImage) promoImage->texture = engine::make_texture(*image, picture->url());
    if (engine::Text* text = label()) text->text = promo::shown_title(title);
    // Opacity comes back last, once picture and title belong together.
    if (auto* g = group()) g->set_alpha(1);
}

void PromoElement::goPromoGame() {
    // The feed's sender picks the page; only web pages go to the browser.
    if (engine::Platform::is_openable_url(link))
        engine::platform().open_url(link);
    else
        engine::log_error(std::string(lines_.error_prefix) + "link \"" + link + "\" is not an http or https address; not opened");
    // Runs for a refused link too, so the element hides at once and a bad entry gives way to a new
    // pick.
    start_routine(FetchFeed(0));
}
