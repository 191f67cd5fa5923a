#include "promo/CrossPromo.h"

#include <pugixml.hpp>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/net/download.h"
#include "engine/platform/platform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "engine/ui/texture.h"

SKYRUN_COMPONENT(CrossPromo) {
    t.field("crossPromoXMLUrlIOS", &CrossPromo::crossPromoXMLUrlIOS);
    t.field("crossPromoXMLUrlWeb", &CrossPromo::crossPromoXMLUrlWeb);
    t.field("crossPromoXMLUrlAndroid", &CrossPromo::crossPromoXMLUrlAndroid);
    t.field("txtTitle", &CrossPromo::txtTitle);
    t.field("imgPromo512", &CrossPromo::imgPromo512);
    t.op("requestQuendaAds", &CrossPromo::requestQuendaAds);
    t.op("showQuendaAds", &CrossPromo::showQuendaAds);
    t.op("goPromoGame", &CrossPromo::goPromoGame);
    t.op("closePromoGame", &CrossPromo::closePromoGame);
}

double CrossPromo::pickGame = 0;

namespace {

constexpr const char* kErrorPrefix = "Quenda Interstitial ERROR: ";

// The first component of type T, on an active object, whose object carries `name`.
template <class T>
T* find_on_object_named(std::string_view name) {
    for (T* c : engine::find_all<T>())
        if (c->game_object().name == name) return c;
    return nullptr;
}

}  // namespace

void CrossPromo::on_start() {
    // Scene content the promo cannot do without: say so once, then carry on hidden.
    const engine::GameObject* parent = game_object().parent();
    if (!parent || !parent->get_component<engine::Canvas>())
        engine::log_error(std::string(kErrorPrefix) + "no Canvas on the parent of " + game_object().path());
    if (!group()) engine::log_error(std::string(kErrorPrefix) + "no CanvasGroup on " + game_object().path());
    start_routine(FetchFeed(0));
}

engine::CanvasGroup* CrossPromo::group() const { return get_component<engine::CanvasGroup>(); }

void CrossPromo::RaiseCanvas() {
    if (!thisCanv) return;
    // Its own canvas is visited too, which always lifts it by one; at the end it is above
    // every other canvas whatever order the engine lists them in.
    for (engine::Canvas* c : engine::find_all<engine::Canvas>())
        if (c->sorting_order >= thisCanv->sorting_order) thisCanv->sorting_order = c->sorting_order + 1;
}

engine::Routine CrossPromo::FetchFeed(int ownAppMatches) {
    const engine::GameObject* parent = game_object().parent();
    thisCanv = parent ? parent->get_component<engine::Canvas>() : nullptr;
    if (!txtTitle) txtTitle = find_on_object_named<engine::Text>("_t8t_title");
    if (!imgPromo512) imgPromo512 = find_on_object_named<engine::RawImage>("_promo512");
    RaiseCanvas();
    if (thisCanv) thisCanv->set_enabled(false);
    if (auto* g = group()) g->set_alpha(0);
    // Hidden, the picture is not needed: the next show makes its own.
    if (imgPromo512) imgPromo512->texture.reset();

    const std::string url = promo::feed_url(engine::platform().runtime_platform(), crossPromoXMLUrlAndroid,
                                            crossPromoXMLUrlIOS, crossPromoXMLUrlWeb);
    auto feed = engine::net::get(url);
    co_await engine::until_done(feed);

    if (!feed->error().empty()) {
        engine::log(kErrorPrefix + feed->error());
        co_return;
    }
    pugi::xml_document doc;
    std::string fault;
    if (!promo::parse_feed(feed->text(), doc, fault)) {
        engine::log_error(std::string(kErrorPrefix) + "feed " + url + " " + fault);
        co_return;
    }
    if (!ProcessGamesCount(doc)) co_return;
    if (!ProcessGames(doc, ownAppMatches)) co_return;
    network = true;
}

bool CrossPromo::ProcessGamesCount(const pugi::xml_document& doc) {
    std::string fault;
    if (promo::read_counts(doc, countAds, fault)) return true;
    engine::log_error(std::string(kErrorPrefix) + "feed " + fault);
    return false;
}

bool CrossPromo::ProcessGames(const pugi::xml_document& doc, int ownAppMatches) {
    std::string fault;
    const auto games = promo::pick_games(doc, countAds, pickGame, engine::platform().bundle_identifier(), fault);
    for (const promo::FeedGame& game : games) {
        if (game.own_app) {
            // This app's own entry is never offered, and never replaces what is offered.
            engine::log("name matched intersitial");
            if (ownAppMatches + 1 < promo::own_app_limit(countAds))
                start_routine(FetchFeed(ownAppMatches + 1));
            else
                engine::log("Quenda Interstitial: this app matched " + std::to_string(ownAppMatches + 1) +
                            " times in a row; the feed is not fetched again");
            break;
        }
        promoText = game.promoText;
        thumbURL = game.thumbURL;
        link = game.link;
        start_routine(setThumb());
    }
    if (fault.empty()) return true;
    engine::log_error(std::string(kErrorPrefix) + "feed " + fault);
    return false;
}

engine::Routine CrossPromo::setThumb() {
    auto picture = engine::net::get(thumbURL, engine::net::Kind::Image);
    www = picture;
    if (txtTitle) txtTitle->text = promo::shown_title(promoText);
    co_await engine::until_done(picture);
    // A bad picture is reported when it arrives (it was decoded on the way in).
    if (!picture->image()) engine::log_error(std::string(kErrorPrefix) + "promo image " + picture->url() + ": " +
                                             picture->image_error());
}

void CrossPromo::requestQuendaAds() { start_routine(FetchFeed(0)); }

void CrossPromo::showQuendaAds() {
    if (!network) return;
    if (!www) return;  // feeds were read, but none named a game with the pick yet
    if (!www->is_done()) {
        engine::log("no ads available");
        return;
    }
    const auto picture = www->image();
    if (!picture) {
        // The picture failed (logged when it arrived): the promo stays hidden.
        engine::log("no ads available");
        return;
    }
    if (thisCanv) thisCanv->set_enabled(true);
    if (imgPromo512) imgPromo512->texture = engine::make_texture(*picture, www->url());
    if (auto* g = group()) g->set_alpha(1);
}

void CrossPromo::goPromoGame() {
    // The feed's sender picks the page; only web pages go to the browser.
    if (engine::Platform::is_openable_url(link))
        engine::platform().open_url(link);
    else
        engine::log_error(std::string(kErrorPrefix) + "link \"" + link + "\" is not an http or https address; not opened");
    closePromoGame();
}

void CrossPromo::closePromoGame() {
    if (auto* g = group()) g->set_alpha(0);
    if (thisCanv) thisCanv->set_enabled(false);
    start_routine(FetchFeed(0));
}
