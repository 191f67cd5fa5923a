/*
 * Pins down which URLs may be opened, what the base platform reports, what RecordingPlatform
 * remembers, and how the process-wide platform is replaced and reset. The URL table drives one
 * parameterized test that sends each entry through both the static rule and open_url, then checks
 * the recorded URLs and the debug log. That log is shared between tests, so those that read it
 * clear it first.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/platform/platform.h"

namespace {

using engine::ActivityIndicatorStyle;
using engine::Platform;
using engine::RecordingPlatform;

struct UrlCase {
    const char* url;
    bool accepted;
};

const UrlCase kUrlCases[] = {
    {"http://example.com", true},
    {"https://example.com/Privacy.html", true},
    {"HTTPS://Example.com/a?b=1&c=2#top", true},
    {"https://example.com/a;b|c`id`$(x)'\"<>", true},  // odd, but one argv element
    {"http://127.0.0.1:8080/Int_Feat_Google.xml", true},
    {"file:///etc/passwd", false},
    {"javascript:alert(1)", false},
    {" http://example.com", false},
    {"http://example.com/a b", false},
    {"http://example.com/\n--help", false},
    {"http://example.com\t", false},
    {"ftp://example.com/x", false},
    {"mailto:someone@example.com", false},
    {"http:example.com", false},
    {"http://", false},
    {"https:///path", false},
    {"-http://example.com", false},
    {"", false},
};

class UrlRule : public testing::TestWithParam<UrlCase> {};

TEST_P(UrlRule, RecordingPlatformOpensOnlyHttpAndHttps) {
    const UrlCase& c = GetParam();
    // The refusal branch counts log entries, so lines from earlier cases must be gone.
    engine::debug_log().clear();
    RecordingPlatform p;

    // The rule and open_url are checked separately, so the two can't drift apart.
    EXPECT_EQ(Platform::is_openable_url(c.url), c.accepted);
    EXPECT_EQ(p.open_url(c.url), c.accepted);
    if (c.accepted) {
        EXPECT_EQ(p.opened_urls(), std::vector<std::string>{c.url});
        EXPECT_TRUE(engine::debug_log().contains(std::string("platform: open url ") + c.url));
    } else {
        EXPECT_TRUE(p.opened_urls().empty());
        auto entries = engine::debug_log().entries();
        // Exactly one entry, flagged as an error: a refusal is reported once and leaves no success
        // line beside it.
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_TRUE(entries[0].error);
        EXPECT_NE(entries[0].text.find("platform: refused to open"), std::string::npos);
        // Control characters from outside never reach the log raw.
        EXPECT_EQ(entries[0].text.find('\n'), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Urls, UrlRule, testing::ValuesIn(kUrlCases));

TEST(Platform, AppInfoIsTheDesktopGame) {
    Platform base;
    EXPECT_EQ(base.runtime_platform(), engine::RuntimePlatform::Other);
    EXPECT_EQ(engine::runtime_platform_name(base.runtime_platform()), "other");
    EXPECT_EQ(engine::runtime_platform_name(engine::RuntimePlatform::IPhone), "iphone");
    EXPECT_EQ(engine::runtime_platform_name(engine::RuntimePlatform::Android), "android");
    EXPECT_EQ(base.bundle_identifier(), "com.skyrun.game");
    EXPECT_EQ(base.product_name(), "Skyrun");
}

TEST(Platform, BaseHasNoBrowserAndSaysSo) {
    engine::debug_log().clear();
    Platform base;
    // The URL itself passes the rule, so the false result comes from the base class having no way
    // to open it.
    EXPECT_FALSE(base.open_url("https://example.com"));
    EXPECT_TRUE(engine::debug_log().contains("platform: no browser"));
}

// The call list and the derived state are checked against the same sequence. A refused URL still
// appears in calls() but not in opened_urls(), and a second quit is counted, not merged with the
// first.
TEST(RecordingPlatform, RecordsEveryCallInOrder) {
    RecordingPlatform p;
    EXPECT_FALSE(p.quit_requested());
    EXPECT_FALSE(p.activity_indicator_running());
    EXPECT_EQ(p.screen_sleep_timeout(), engine::kScreenSleepSystemSetting);

    p.set_screen_sleep_timeout(engine::kScreenNeverSleep);
    p.set_activity_indicator_style(ActivityIndicatorStyle::Small);
    p.start_activity_indicator();
    p.open_url("file:///x");
    p.open_url("https://a.example/");
    p.quit();
    p.quit();

    EXPECT_EQ(p.calls(), (std::vector<std::string>{
                             "set_screen_sleep_timeout -1",
                             "set_activity_indicator_style small",
                             "start_activity_indicator",
                             "open_url refused file:///x",
                             "open_url https://a.example/",
                             "quit",
                             "quit",
                         }));
    EXPECT_EQ(p.screen_sleep_timeout(), engine::kScreenNeverSleep);
    EXPECT_EQ(p.activity_indicator_style(), ActivityIndicatorStyle::Small);
    EXPECT_TRUE(p.activity_indicator_running());
    EXPECT_EQ(p.activity_indicator_starts(), 1);
    EXPECT_EQ(p.opened_urls(), std::vector<std::string>{"https://a.example/"});
    EXPECT_EQ(p.quit_count(), 2);
    EXPECT_TRUE(p.quit_requested());

    p.stop_activity_indicator();
    EXPECT_FALSE(p.activity_indicator_running());
}

TEST(CurrentPlatform, IsARecordingPlatformUntilSetAndAfterReset) {
    // Holds only while no earlier test in the process leaves another platform set, so a test that
    // sets one has to reset it with nullptr. The cast yields null for any other concrete type.
    EXPECT_NE(dynamic_cast<RecordingPlatform*>(&engine::platform()), nullptr);

    engine::set_platform(std::make_unique<engine::DesktopPlatform>());
    EXPECT_NE(dynamic_cast<engine::DesktopPlatform*>(&engine::platform()), nullptr);

    engine::set_platform(nullptr);
    auto* rec = dynamic_cast<RecordingPlatform*>(&engine::platform());
    ASSERT_NE(rec, nullptr);
    EXPECT_TRUE(rec->calls().empty());  // a fresh one, not a leftover
}

}  // namespace
