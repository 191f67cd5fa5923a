/*
 * Builds what the promo tests run on: feed text and pictures answered by a local HTTP server,
 * scene JSON for the three promos, and helpers that step the engine and read its state. A test
 * registers its answers, loads a scene, then steps frames through until() or settle() while the
 * server works on its own threads. The list of requested pictures is shared between handlers and
 * test, so a mutex guards it. The paths used for lookups must match the object names written into
 * the scene.
 */
#include "promo_fixture.h"

#include <stb_image_write.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "promo/CrossPromo.h"
#include "promo/PromoBanner.h"
#include "promo/PromoIcon.h"

namespace promo_test {

using namespace std::chrono_literals;

namespace {

// The log texts are compared as written, spelling included, so they have to change together with
// the lines the promos log. info() searches by kind and falls back to the first row.
const KindInfo kKinds[] = {
    {PromoKind::Interstitial, "Interstitial", "Quenda Interstitial ERROR: ", "name matched intersitial", "Quenda Interstitial"},
    {PromoKind::Banner, "Banner", "Quenda icon ERROR: ", "quenda icon name matched", "Quenda icon"},
    {PromoKind::Icon, "Icon", "ICON ERROR: ", "ICON name matched", "ICON"},
};

void append(void* ctx, void* data, int size) {
    static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

// The CRC-32 that PNG chunks carry, worked low bit first. 0 - (c & 1) is all ones when the low bit
// is set and 0 otherwise, so the polynomial is applied without a branch. Unsigned bytes keep a
// value of 0x80 or more from being sign-extended into the upper bits.
uint32_t crc32(const std::string& s) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char ch : s) {
        c ^= ch;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

// PNG stores numbers high byte first: 4 becomes 0, 0, 0, 4. The braces make a string of exactly
// four chars, zero bytes included.
std::string be32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// The length counts the data alone, while the checksum also covers the type letters.
std::string chunk(const std::string& type, const std::string& data) {
    return be32(static_cast<uint32_t>(data.size())) + type + data + be32(crc32(type + data));
}

// The path and components of one promo of `kind`, as scene JSON.
nlohmann::json promo_object(PromoKind kind, const std::string& feed_url) {
    using nlohmann::json;
    const json urls = {{"crossPromoXMLUrlWeb", feed_url}};
    const json title = {{"name", "Title"}, {"components", json::array({{{"type", "Text"}}})}};
    const json image = {{"name", "Image"}, {"components", json::array({{{"type", "RawImage"}}})}};
    switch (kind) {
        // No label or image field is set here, so the promo has to find both by object name. The
        // order 2 is where the numbers of the canvas raise tests start.
        case PromoKind::Interstitial:
            return {{"name", "PromoCanvas"},
                    {"components", json::array({{{"type", "Canvas"}, {"fields", {{"sorting_order", 2}}}}})},
                    {"children", json::array({{
                        {"name", "Promo"},
                        {"components", json::array({{{"type", "CanvasGroup"}}, {{"type", "CrossPromo"}, {"fields", urls}}})},
                        {"children", json::array({
                            {{"name", "_t8t_title"}, {"components", json::array({{{"type", "Text"}}})}},
                            {{"name", "_promo512"}, {"components", json::array({{{"type", "RawImage"}}})}},
                        })},
                    }})}};
        case PromoKind::Banner:
        case PromoKind::Icon: {
            const bool is_banner = kind == PromoKind::Banner;
            json fields = urls;
            fields[is_banner ? "bannerText" : "gameName"] = "./Title";
            fields["promoImage"] = "./Image";
            return {{"name", is_banner ? "Banner" : "Icon"},
                    {"components", json::array({{{"type", "CanvasGroup"}},
                                                {{"type", is_banner ? "PromoBanner" : "PromoIcon"}, {"fields", fields}}})},
                    {"children", json::array({title, image})}};
        }
    }
    return {};
}

std::string label_path(PromoKind kind) {
    switch (kind) {
        case PromoKind::Interstitial: return "PromoCanvas/Promo/_t8t_title";
        case PromoKind::Banner: return "Banner/Title";
        case PromoKind::Icon: return "Icon/Title";
    }
    return "";
}

std::string image_path(PromoKind kind) {
    switch (kind) {
        case PromoKind::Interstitial: return "PromoCanvas/Promo/_promo512";
        case PromoKind::Banner: return "Banner/Image";
        case PromoKind::Icon: return "Icon/Image";
    }
    return "";
}

std::string group_path(PromoKind kind) {
    switch (kind) {
        case PromoKind::Interstitial: return "PromoCanvas/Promo";
        case PromoKind::Banner: return "Banner";
        case PromoKind::Icon: return "Icon";
    }
    return "";
}

}  // namespace

const KindInfo& info(PromoKind kind) {
    for (const auto& k : kKinds)
        if (k.kind == kind) return k;
    return kKinds[0];
}

std::vector<PromoKind> kinds() { return {PromoKind::Interstitial, PromoKind::Banner, PromoKind::Icon}; }
std::string kind_name(PromoKind kind) { return info(kind).name; }

std::string png_of(int w, int h) {
    // Four bytes per pixel, each set to 200: a 4 x 3 picture takes 48 bytes, in rows of w * 4.
    std::vector<unsigned char> rgba(static_cast<size_t>(w * h * 4), 200);
    std::string out;
    stbi_write_png_to_func(append, &out, w, h, 4, rgba.data(), w * 4);
    return out;
}

std::string png_header(uint32_t w, uint32_t h) {
    // The length is given because the literal holds zero bytes, at which a plain C string would
    // end. IHDR thus gets its 13 bytes: 4 for the width, 4 for the height and 5 for the format.
    // The checksums are right, so the picture data alone is unreadable.
    const std::string ihdr = be32(w) + be32(h) + std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", "not zlib data") +
           chunk("IEND", "");
}

PromoTest::PromoTest() {
    // Saved before a test can change them; the destructor puts them back for later tests in the
    // same process.
    saved_settings_ = engine::net::settings();
    CrossPromo::pickGame = 0;  // a fresh run of the app, whatever ran before in this process
    PromoBanner::pickGame = 0;
    PromoIcon::pickGame = 0;
    auto p = std::make_unique<TestPlatform>();
    // The engine takes ownership on the next line, so the plain pointer has to be taken before the
    // move.
    platform = p.get();
    engine::set_platform(std::move(p));
}

PromoTest::~PromoTest() {
    engine::set_platform(nullptr);
    engine::net::settings() = saved_settings_;
}

std::string PromoTest::game(int n, const std::string& link) const {
    const std::string id = std::to_string(n);
    return "<game id=\"" + id + "\"><promoText>Game " + id + "</promoText><thumbURL>" +
           srv.url("/img/" + id + ".png") + "</thumbURL><Link>" + (link.empty() ? game_link(n) : link) +
           "</Link></game>";
}

std::string PromoTest::feed(const std::vector<std::string>& counts, const std::string& games) {
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<games>";
    for (const auto& c : counts) out += "<count id=\"" + c + "\"/>";
    return out + games + "</games>";
}

void PromoTest::serve_pictures() {
    for (int n = 1; n <= 9; ++n) {
        // Runs on a server thread. The request is recorded before the reply is made, so a listed
        // picture may not have reached the promo yet. Game n gets a picture of 2 + n by 2 pixels.
        srv.on_get("/img/" + std::to_string(n) + ".png", [this, n](const httplib::Request&, httplib::Response& res) {
            {
                std::lock_guard lock(asked_mutex_);
                asked_.push_back(n);
            }
            res.set_content(png_of(2 + n, 2), "image/png");
        });
    }
}

std::vector<int> PromoTest::pictures_asked() const {
    std::lock_guard lock(asked_mutex_);
    return asked_;
}

std::string PromoTest::promo_json(PromoKind kind, const std::string& feed_url) {
    return promo_object(kind, feed_url).dump();
}

void PromoTest::load_promo(PromoKind kind, const std::string& feed_path, const std::string& roots_before,
                           const std::string& roots_after) {
    // Empty parts bring no comma, which JSON would reject. The promo stays between the two parts
    // because the canvas raise depends on listing order.
    std::string roots = roots_before;
    if (!roots.empty()) roots += ",";
    // rfind() at position 0 is a starts-with test: "/bad.xml" gets the server's address, a whole
    // address is passed on unchanged.
    roots += promo_json(kind, feed_path.rfind('/', 0) == 0 ? srv.url(feed_path) : feed_path);
    if (!roots_after.empty()) roots += "," + roots_after;
    add_scene_json("Promo", "{\"objects\": [" + roots + "]}");
    load("Promo");
}

void PromoTest::load_all(const std::string& feed_path) {
    const std::string url = srv.url(feed_path);
    add_scene_json("Promo", "{\"objects\": [" + promo_json(PromoKind::Interstitial, url) + "," +
                                promo_json(PromoKind::Banner, url) + "," + promo_json(PromoKind::Icon, url) + "]}");
    load("Promo");
}

// Looked up on each call, so it finds the object of the current scene; don't keep the reference
// across a load.
CrossPromo& PromoTest::cross() { return *obj("PromoCanvas/Promo").get_component<CrossPromo>(); }
PromoBanner& PromoTest::banner() { return *obj("Banner").get_component<PromoBanner>(); }
PromoIcon& PromoTest::icon() { return *obj("Icon").get_component<PromoIcon>(); }

double PromoTest::pick(PromoKind kind) const {
    switch (kind) {
        case PromoKind::Interstitial: return CrossPromo::pickGame;
        case PromoKind::Banner: return PromoBanner::pickGame;
        case PromoKind::Icon: return PromoIcon::pickGame;
    }
    return -1;
}

void PromoTest::next_read(PromoKind kind) {
    switch (kind) {
        case PromoKind::Interstitial: cross().requestQuendaAds(); break;
        case PromoKind::Banner: banner().goPromoGame(); break;
        case PromoKind::Icon: icon().goPromoGame(); break;
    }
}

// Not the opposite of shown(): a promo at half opacity, or at full opacity without a picture, is
// neither.
bool PromoTest::hidden(PromoKind kind) {
    const float alpha = obj(group_path(kind)).get_component<engine::CanvasGroup>()->alpha;
    if (kind == PromoKind::Interstitial && obj("PromoCanvas").get_component<engine::Canvas>()->enabled()) return false;
    return alpha == 0.0f;
}

bool PromoTest::shown(PromoKind kind) {
    const float alpha = obj(group_path(kind)).get_component<engine::CanvasGroup>()->alpha;
    if (kind == PromoKind::Interstitial && !obj("PromoCanvas").get_component<engine::Canvas>()->enabled()) return false;
    return alpha == 1.0f && !picture_url(kind).empty();
}

std::string PromoTest::title(PromoKind kind) { return label(label_path(kind)); }

std::string PromoTest::picture_url(PromoKind kind) {
    auto* img = obj(image_path(kind)).get_component<engine::RawImage>();
    return img->texture ? img->texture->name : "";
}

bool PromoTest::until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // The condition is tried before the first frame and before the limit is looked at, so one that
    // already holds steps no frame, and one that comes true late still counts. It runs once per
    // pass and may have side effects, such as asking to show.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        frame();
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

void PromoTest::settle(std::chrono::milliseconds d) {
    const auto end = std::chrono::steady_clock::now() + d;
    while (std::chrono::steady_clock::now() < end) {
        frame();
        std::this_thread::sleep_for(1ms);
    }
}

bool PromoTest::logged_starting(const std::string& prefix, const std::string& containing) const {
    // Both texts must be in the same line, the second anywhere in it, so a case may give a
    // shortened fault; an empty one accepts whatever follows the prefix.
    for (const auto& line : log_texts())
        if (line.rfind(prefix, 0) == 0 && line.find(containing) != std::string::npos) return true;
    return false;
}

}  // namespace promo_test
