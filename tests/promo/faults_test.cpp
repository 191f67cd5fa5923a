// What goes wrong on the way: the feed or its picture cannot be had, the feed is not XML,
// a link is not a web page. And where the feed comes from on each kind of device.
#include <gtest/gtest.h>

#include <array>
#include <nlohmann/json.hpp>

#include "engine/net/download.h"
#include "promo/CrossPromo.h"
#include "promo/PromoBanner.h"
#include "promo/PromoIcon.h"
#include "promo_fixture.h"

namespace promo_test {
namespace {

using ::testing::Combine;
using ::testing::ValuesIn;

// The first nine faults strike the feed itself; the last four come with a good feed and strike its
// picture.
enum class Fault {
    Refused,
    NotFound,
    ServerError,
    NeverAnswers,
    CutShort,
    NotXml,
    JsonNotXml,
    HugeFeed,
    HugeFeedAnnounced,
    PictureNotAPicture,
    PictureTooManyPixels,
    PictureBodyOverCap,
    PictureMissing,
};

struct FaultCase {
    const char* name;
    Fault fault;
    std::string line;  // what its log line holds after the promo's prefix
};
// GoogleTest finds this by argument type and prints the case's name in place of its raw bytes.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

// An @ in a line stands for the test server's address, which is known only at run time. The "is
// not XML (" lines stop at the bracket because the parser's own reason follows. The size limits
// are 2 MiB for a feed (2097152) and 8 MiB for a picture (8388608).
const FaultCase kFaults[] = {
    {"ConnectionRefused", Fault::Refused, "connection refused or unreachable"},
    {"NotFound", Fault::NotFound, "HTTP 404"},
    {"ServerError", Fault::ServerError, "HTTP 500"},
    {"ServerNeverAnswers", Fault::NeverAnswers, "timed out"},
    {"BodyCutShort", Fault::CutShort, "body cut short"},
    {"BodyNotXml", Fault::NotXml, "is not XML ("},
    {"JsonBody", Fault::JsonNotXml, "is not XML ("},
    {"FiftyMebibyteFeed", Fault::HugeFeed, "body larger than 2097152 bytes"},
    {"FiftyMebibyteFeedAnnounced", Fault::HugeFeedAnnounced, "body larger than 2097152 bytes"},
    {"PictureNotAPicture", Fault::PictureNotAPicture, "promo image @/img/1.png: not a PNG or JPEG image"},
    {"PictureOverTheSideLimit", Fault::PictureTooManyPixels,
     "promo image @/img/1.png: image 5000x5000 larger than 4096x4096"},
    {"PictureOverTheSizeCap", Fault::PictureBodyOverCap, "promo image @/img/1.png: body larger than 8388608 bytes"},
    {"PictureMissing", Fault::PictureMissing, "promo image @/img/1.png: HTTP 404"},
};

class FaultTest : public PromoTest, public ::testing::WithParamInterface<std::tuple<PromoKind, FaultCase>> {
protected:
    // Supplies an address at which connections are refused. As a member it lives for the whole
    // test, through the download as well.
    skyrun_test::ClosedPort closed;
};

// Sets up one fault, loads the promo and waits for the log line that names the fault. Only then
// does it check that nothing is shown, so the check cannot pass merely because the download was
// still running.
TEST_P(FaultTest, NoCrashThePromoStaysHiddenAndTheLogSaysWhy) {
    const auto& [kind, c] = GetParam();
    const std::string good_feed = feed({"3"}, game(1) + game(2));
    std::string feed_at = "/feed.xml";
    switch (c.fault) {
        case Fault::Refused: feed_at = closed.url("/feed.xml"); break;
        case Fault::NotFound: srv.serve_status("/feed.xml", 404); break;
        case Fault::ServerError: srv.serve_status("/feed.xml", 500); break;
        case Fault::NeverAnswers:
            // Shortens the wait to 300 ms so the timeout is reached quickly; it has to be set
            // before the promo is loaded.
            engine::net::settings().total_timeout_ms = 300;
            srv.serve_hang("/feed.xml");
            break;
        case Fault::CutShort: srv.serve_cut_short("/feed.xml", 4000, 100); break;
        case Fault::NotXml: srv.serve_text("/feed.xml", "Service temporarily unavailable"); break;
        case Fault::JsonNotXml: srv.serve_text("/feed.xml", R"({"games": [{"id": 1}]})", "application/json"); break;
        // 50 << 20 is 52428800 bytes, far over the feed limit. This case and the next differ only
        // in whether the size is announced beforehand, and both must end in the same log line.
        case Fault::HugeFeed: srv.serve_huge("/feed.xml", 50u << 20, false); break;
        case Fault::HugeFeedAnnounced: srv.serve_huge("/feed.xml", 50u << 20, true); break;
        case Fault::PictureNotAPicture:
            srv.serve_text("/feed.xml", good_feed, "text/xml");
            // The address ends in .png but the body is HTML, so the picture has to be judged by
            // its bytes and not by its name.
            srv.serve_text("/img/1.png", "<html><body>moved</body></html>", "text/html");
            break;
        case Fault::PictureTooManyPixels:
            srv.serve_text("/feed.xml", good_feed, "text/xml");
            // Only a header is served, so the refusal has to come from the 5000x5000 it states,
            // before there are any pixels to decode.
            srv.serve_bytes("/img/1.png", png_header(5000, 5000), "image/png");
            break;
        case Fault::PictureBodyOverCap:
            srv.serve_text("/feed.xml", good_feed, "text/xml");
            // 9 << 20 is 9437184 bytes, one mebibyte over the picture limit and unannounced.
            srv.serve_huge("/img/1.png", 9u << 20, false);
            break;
        // The picture is simply never set up on the server, which then answers 404 for it.
        case Fault::PictureMissing: srv.serve_text("/feed.xml", good_feed, "text/xml"); break;
    }
    std::string line = c.line;
    // Works on a copy because the case table is shared and const. The single @ becomes the
    // server's base address, so the picture lines name the full address that failed; lines without
    // one stay as they are.
    if (const auto at = line.find('@'); at != std::string::npos) line.replace(at, 1, srv.url(""));

    load_promo(kind, feed_at);
    ASSERT_TRUE(until([&] { return logged_starting(info(kind).error_prefix, line); }))
        << "no line \"" << info(kind).error_prefix << "..." << line << "...\"";
    // Lets the game run on after the error, so a promo that showed itself late would still be
    // caught.
    settle(std::chrono::milliseconds(100));
    EXPECT_TRUE(hidden(kind));
    // The interstitial has a separate call that asks for it to be shown; with no usable picture,
    // that call must leave it hidden too.
    if (kind == PromoKind::Interstitial) {
        cross().showQuendaAds();
        EXPECT_TRUE(hidden(kind));
    }
}

// Crosses each promo kind with all thirteen faults. The test name joins both parts with an
// underscore, since GoogleTest allows only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Promos, FaultTest, Combine(ValuesIn(kinds()), ValuesIn(kFaults)),
                         [](const auto& p) { return kind_name(std::get<0>(p.param)) + "_" + std::get<1>(p.param).name; });

class PerKindTest : public PromoTest, public ::testing::WithParamInterface<PromoKind> {};

// The prefix before "HTTP 404" differs by promo kind and comes from info(kind), so the whole line
// is built here and has to match.
TEST_P(PerKindTest, AFeedDownloadErrorIsLoggedInTheWordsOfEachPromo) {
    const PromoKind kind = GetParam();
    srv.serve_status("/feed.xml", 404);
    load_promo(kind);
    const std::string line = std::string(info(kind).error_prefix) + "HTTP 404";
    ASSERT_TRUE(until([&] { return logged(line); }));
    settle();
    EXPECT_EQ(count_logged(line), 1);  // nothing retries by itself
    EXPECT_EQ(srv.hits("/feed.xml"), 1);
    EXPECT_TRUE(hidden(kind));
}

TEST_P(PerKindTest, ALinkThatIsNotAWebPageIsNeverOpened) {
    const PromoKind kind = GetParam();
    srv.serve_text("/feed.xml", feed({"3"}, game(1, "file:///etc/passwd") + game(2)), "text/xml");
    serve_pictures();
    load_promo(kind);
    // A request for the first picture shows that a game has been picked, so the tap below has a
    // link to refuse.
    ASSERT_TRUE(until([&] { return pictures_asked().size() == 1; }));
    // The interstitial's link is followed through goPromoGame; for the other kinds next_read does
    // the work of the tap.
    if (kind == PromoKind::Interstitial) cross().goPromoGame();
    else next_read(kind);
    EXPECT_TRUE(platform->opened_urls().empty());
    EXPECT_TRUE(logged(std::string(info(kind).error_prefix) +
                       "link \"file:///etc/passwd\" is not an http or https address; not opened"));
    // It still leaves the game and reads on.
    EXPECT_TRUE(hidden(kind));
    ASSERT_TRUE(until([&] { return pictures_asked().size() == 2; }));
    // The pick has moved from 1 to 2, so a refused link does not leave the promo stuck on the same
    // game.
    EXPECT_EQ(pick(kind), 2);
}

INSTANTIATE_TEST_SUITE_P(Promos, PerKindTest, ValuesIn(kinds()), [](const auto& p) { return kind_name(p.param); });

// --- where the feed comes from -----------------------------------------------------------

struct DeviceCase {
    const char* name;
    engine::RuntimePlatform device;
    const char* path;
};
void PrintTo(const DeviceCase& c, std::ostream* os) { *os << c.name; }

// Any device that is neither Android nor iPhone reads the web address.
const DeviceCase kDevices[] = {
    {"Android", engine::RuntimePlatform::Android, "/android.xml"},
    {"IPhone", engine::RuntimePlatform::IPhone, "/ios.xml"},
    {"Desktop", engine::RuntimePlatform::Other, "/web.xml"},
};

class DeviceTest : public PromoTest, public ::testing::WithParamInterface<std::tuple<PromoKind, DeviceCase>> {};

TEST_P(DeviceTest, EachDeviceReadsItsOwnAddress) {
    const auto& [kind, c] = GetParam();
    // Set before the scene is loaded, because the promo chooses its address according to the
    // device.
    platform->device = c.device;
    auto root = nlohmann::json::parse(promo_json(kind, srv.url("/web.xml")));
    // The interstitial's component sits on the first child, the others' on the root object. These
    // are references, so the addresses set below end up in root and in the scene text made from
    // it.
    auto& holder = kind == PromoKind::Interstitial ? root["children"][0] : root;
    // Relies on promo_json placing the promo component second in the list; a change of order there
    // has to be followed here.
    auto& fields = holder["components"][1]["fields"];
    fields["crossPromoXMLUrlAndroid"] = srv.url("/android.xml");
    fields["crossPromoXMLUrlIOS"] = srv.url("/ios.xml");
    add_scene_json("Device", R"({"objects": [)" + root.dump() + "]}");
    load("Device");
    ASSERT_TRUE(until_hits(c.path, 1));
    settle();
    // The device's own address must be read exactly once and the other two not at all; settling
    // first gives a stray request time to arrive.
    for (const char* path : {"/android.xml", "/ios.xml", "/web.xml"})
        EXPECT_EQ(srv.hits(path), path == std::string(c.path) ? 1 : 0) << path;
}

INSTANTIATE_TEST_SUITE_P(Promos, DeviceTest, Combine(ValuesIn(kinds()), ValuesIn(kDevices)),
                         [](const auto& p) { return kind_name(std::get<0>(p.param)) + "_" + std::get<1>(p.param).name; });

// The promos are built directly, without a scene, so the addresses compared are the defaults in
// the classes and not values loaded from scene data.
TEST(PromoAddresses, DefaultFeedsAreTheMakersOverHttps) {
    const std::string google = "https://www.skyrungames.com/Int_Feat_Google.xml";
    const std::string apple = "https://www.skyrungames.com/Int_Feat_Apple.xml";
    CrossPromo cross;
    PromoBanner banner;
    PromoIcon icon;
    using Urls = std::array<const std::string*, 3>;  // Android, iPhone, other
    // Each row lists one promo's addresses in the order Android, iPhone, other, which the index
    // checks below depend on. The third must equal the Android one.
    for (const Urls& u : {Urls{&cross.crossPromoXMLUrlAndroid, &cross.crossPromoXMLUrlIOS, &cross.crossPromoXMLUrlWeb},
                          Urls{&banner.crossPromoXMLUrlAndroid, &banner.crossPromoXMLUrlIOS, &banner.crossPromoXMLUrlWeb},
                          Urls{&icon.crossPromoXMLUrlAndroid, &icon.crossPromoXMLUrlIOS, &icon.crossPromoXMLUrlWeb}}) {
        EXPECT_EQ(*u[0], google);
        EXPECT_EQ(*u[1], apple);
        EXPECT_EQ(*u[2], google);
    }
}

}  // namespace
}  // namespace promo_test
