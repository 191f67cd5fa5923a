// Rotation, first-request skip and failover of the ad placements, as a table.
#include <functional>
#include <map>

#include "ad_fixture.h"

using ads_test::AdTest;
using Lines = std::vector<std::string>;

namespace {

// One row sets the networks up, starts the facade with a single placement, makes some requests and
// compares the log, the position and the SDK calls. Only the calls a row names are checked, so a
// call that must not happen has to be listed with 0.
struct PlacementCase {
    const char* name;
    const char* placement;                        // one AdSequence in scene JSON
    std::function<void(ads::ScriptedAds&)> fill;  // what the networks have, set before start
    int requests;
    Lines log;                                    // every line the requests write, in order
    int count_after;                              // the rotation position afterwards
    // A key may leave out the call's argument: "admob.interstitial.create" also counts calls
    // recorded as "admob.interstitial.create inter-1".
    std::map<std::string, int> calls;             // SDK calls the requests made
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// PlacementCase. A failing row then prints its name instead of the raw bytes of the struct.
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

void nothing(ads::ScriptedAds&) {}
// AppLovin is left unfilled: in the rows that use this, each entry of the sequence can show, so a
// failover to AppLovin should not be reached.
void all_ready(ads::ScriptedAds& s) {
    s.interstitial_fill.by_default = true;
    s.vidora_ready["video"] = true;
}

// The number logged before a network is the position after the step, while the name is the entry
// at the old position: with three entries, four requests log 1, 2, 0, 1 and show entries 0, 1, 2,
// 0. A skipped first request logs nothing and leaves the position at 0. When the failover is
// another network, its second call decides: if that one shows, the log says True after two calls;
// if not, a third call follows and the log says False, even when the first call did show an ad.
const PlacementCase kCases[] = {
    {"RotationWithSkipFirst",
     R"({"adSequence": ["AdmobInterstitial", "VidoraInterstitial"], "failOver": "ApplovinInterstitial", "skipFirst": true})",
     all_ready, 4,
     {"1", "AdmobInterstitial", "0", "VidoraInterstitial", "1", "AdmobInterstitial"}, 1,
     {{"admob.interstitial.show", 2}, {"vidora.show video", 1}, {"applovin.has_preloaded", 0}}},
    {"FirstRequestSkippedShowsNothing",
     R"({"adSequence": ["AdmobInterstitial", "VidoraInterstitial"], "failOver": "ApplovinInterstitial", "skipFirst": true})",
     all_ready, 1, {}, 0,
     {{"admob.interstitial.is_loaded", 0}, {"vidora.is_ready", 0}, {"applovin.has_preloaded", 0}}},
    {"RotationWithoutSkipFirst",
     R"({"adSequence": ["AdmobInterstitial", "VidoraInterstitial"], "failOver": "ApplovinInterstitial", "skipFirst": false})",
     all_ready, 3,
     {"1", "AdmobInterstitial", "0", "VidoraInterstitial", "1", "AdmobInterstitial"}, 1,
     {{"admob.interstitial.show", 2}, {"vidora.show video", 1}}},
    {"RepeatedEntriesRotateInOrder",
     R"({"adSequence": ["VidoraInterstitial", "VidoraInterstitial", "AdmobInterstitial"], "skipFirst": false})",
     all_ready, 4,
     {"1", "VidoraInterstitial", "2", "VidoraInterstitial", "0", "AdmobInterstitial", "1", "VidoraInterstitial"}, 1,
     {{"vidora.show video", 3}, {"admob.interstitial.show", 1}}},
    {"OneEntryAlwaysLogsZero",
     R"({"adSequence": ["VidoraInterstitial"], "skipFirst": false})",
     all_ready, 3,
     {"0", "VidoraInterstitial", "0", "VidoraInterstitial", "0", "VidoraInterstitial"}, 0,
     {{"vidora.show video", 3}}},
    {"FailoverToTheSameNetworkOnlyLogs",
     R"({"adSequence": ["AdmobInterstitial"], "failOver": "AdmobInterstitial", "skipFirst": false})",
     nothing, 1,
     {"0", "AdmobInterstitial", "Failed: AdmobInterstitial"}, 0,
     {{"admob.interstitial.is_loaded", 1}, {"admob.interstitial.show", 0}, {"admob.interstitial.create", 1}}},
    {"FailoverSecondCallShowsRunsTwice",
     R"({"adSequence": ["VidoraInterstitial"], "failOver": "AdmobInterstitial", "skipFirst": false})",
     [](ads::ScriptedAds& s) { s.interstitial_fill.next = {false, true}; }, 1,
     {"0", "VidoraInterstitial", "Failed: VidoraInterstitial", "fail over result True"}, 0,
     {{"admob.interstitial.is_loaded", 2}, {"admob.interstitial.show", 1}, {"admob.interstitial.create", 2}}},
    {"FailoverSecondCallEmptyRunsThreeTimes",
     R"({"adSequence": ["VidoraInterstitial"], "failOver": "AdmobInterstitial", "skipFirst": false})",
     nothing, 1,
     {"0", "VidoraInterstitial", "Failed: VidoraInterstitial", "fail over result False"}, 0,
     {{"admob.interstitial.is_loaded", 3}, {"admob.interstitial.show", 0}, {"admob.interstitial.create", 3}}},
    {"FailoverFirstCallShowsSecondEmptyRunsThreeTimes",
     R"({"adSequence": ["VidoraInterstitial"], "failOver": "AdmobInterstitial", "skipFirst": false})",
     [](ads::ScriptedAds& s) { s.interstitial_fill.next = {true}; }, 1,
     {"0", "VidoraInterstitial", "Failed: VidoraInterstitial", "fail over result False"}, 0,
     {{"admob.interstitial.is_loaded", 3}, {"admob.interstitial.show", 1}, {"admob.interstitial.create", 3}}},
    {"FailoverToApplovinPreloadsEachTime",
     R"({"adSequence": ["AdmobInterstitial"], "failOver": "ApplovinInterstitial", "skipFirst": false})",
     nothing, 1,
     {"0", "AdmobInterstitial", "Failed: AdmobInterstitial", "fail over result False"}, 0,
     {{"applovin.has_preloaded", 3}, {"applovin.preload", 3}, {"applovin.show", 0}}},
    {"FailoverNeverMovesTheRotation",
     R"({"adSequence": ["AdmobInterstitial", "VidoraInterstitial"], "failOver": "VidoraInterstitial", "skipFirst": false})",
     nothing, 2,
     {"1", "AdmobInterstitial", "Failed: AdmobInterstitial", "fail over result False",
      "0", "VidoraInterstitial", "Failed: VidoraInterstitial"}, 0,
     {{"vidora.is_ready video", 4}, {"admob.interstitial.is_loaded", 1}}},
    {"UnknownNetworkCountsAsShown",
     R"({"adSequence": [3], "failOver": "AdmobInterstitial", "skipFirst": false})",
     nothing, 2, {"0", "3", "0", "3"}, 0,
     {{"admob.interstitial.is_loaded", 0}, {"vidora.is_ready", 0}, {"applovin.has_preloaded", 0}}},
    {"FailoverToUnknownNetworkReportsTrue",
     R"({"adSequence": ["AdmobInterstitial"], "failOver": 3, "skipFirst": false})",
     nothing, 1,
     {"0", "AdmobInterstitial", "Failed: AdmobInterstitial", "fail over result True"}, 0,
     {{"admob.interstitial.is_loaded", 1}}},
};

// WithParamInterface only adds GetParam(). TestWithParam would bring in a second testing::Test
// base beside the one AdTest already has.
class PlacementTable : public AdTest, public ::testing::WithParamInterface<PlacementCase> {};

}  // namespace

TEST_P(PlacementTable, RequestsLogAndShowAsExpected) {
    const PlacementCase& c = GetParam();
    c.fill(*sdk);
    // The brackets turn the row's single placement into a list of one, which is why the requests
    // below use id 0.
    KorvexSdk& ads = start(std::string("[") + c.placement + "]");
    // Start-up writes log lines and requests ads of its own. Clearing the log and taking the mark
    // here keeps both out of the comparison.
    clear_log();
    const size_t from = mark();
    for (int i = 0; i < c.requests; ++i) ads.ShowSequence(0);

    EXPECT_EQ(log_texts(), c.log);
    // Two requests over two entries come back to 0, even when the first of them went through the
    // failover, because a failover takes no step in the rotation.
    EXPECT_EQ(ads.placements()[0].Count(), c.count_after);
    for (auto& [call, n] : c.calls) EXPECT_EQ(count_since(from, call), n) << call;
}

// The generator names each test after its row instead of its index, so row names must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Placements, PlacementTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With AdMob filled, a request that wrongly got through would show an ad and leave a trace in the
// log or the call list, so silence here means the request was turned away.
TEST_F(AdTest, RequestsOutsideThePlacementsOrOnAnEmptyOneDoNothing) {
    sdk->interstitial_fill.by_default = true;
    KorvexSdk& ads = start(R"([{"adSequence": [], "failOver": "AdmobInterstitial", "skipFirst": false},
                               {"adSequence": ["AdmobInterstitial"], "skipFirst": false}])");
    clear_log();
    const size_t from = mark();
    // With two placements the valid ids are 0 and 1: -1 lies below the range, 2 is the first id
    // past it, and 0 is valid but has an empty sequence. Its failover must not run either.
    for (int id : {-1, 2, 100, 0}) ads.ShowSequence(id);
    EXPECT_TRUE(log_texts().empty());
    EXPECT_EQ(sdk->calls.size(), from);
    // Placement 1 is untouched by all that.
    ads.ShowSequence(1);
    EXPECT_EQ(log_texts(), (Lines{"0", "AdmobInterstitial"}));
}

// The requests to the two placements are interleaved so that a position or a first-request flag
// shared between them would change the log.
TEST_F(AdTest, EachPlacementKeepsItsOwnPositionAndFirstRequest) {
    sdk->interstitial_fill.by_default = true;
    sdk->vidora_ready["video"] = true;
    KorvexSdk& ads = start(R"([{"adSequence": ["AdmobInterstitial", "VidoraInterstitial"], "skipFirst": true},
                               {"adSequence": ["VidoraInterstitial", "AdmobInterstitial"], "skipFirst": true}])");
    clear_log();
    ads.ShowSequence(0);  // skipped
    ads.ShowSequence(0);
    ads.ShowSequence(1);  // skipped: placement 1's own first request
    ads.ShowSequence(1);
    ads.ShowSequence(0);
    // Placement 0 steps to 1 and later back to 0, while placement 1 takes its own first step to 1
    // in between. With one shared position the middle pair would start with "0" instead.
    EXPECT_EQ(log_texts(), (Lines{"1", "AdmobInterstitial", "1", "VidoraInterstitial", "0", "VidoraInterstitial"}));
}
