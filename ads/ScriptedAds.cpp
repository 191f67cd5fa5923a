#include "ads/ScriptedAds.h"

#include <algorithm>

#include "ads/AdEventQueue.h"

namespace ads {

void ScriptedAds::Banner::load(const AdRequest&) {
    owner->record("admob.banner.load");
    // Banners have no fill script, so a load always succeeds.
    loaded = true;
}
void ScriptedAds::Banner::show() {
    owner->record("admob.banner.show");
    visible = true;
}
void ScriptedAds::Banner::hide() {
    owner->record("admob.banner.hide");
    visible = false;
}
void ScriptedAds::Banner::destroy() {
    owner->record("admob.banner.destroy");
    // Only flags change. The object stays in the banners list, where a test can still inspect it.
    destroyed = true;
    visible = false;
}

void ScriptedAds::Interstitial::load(const AdRequest&) {
    owner->record("admob.interstitial.load");
    // Each load uses up one scripted answer. With next = {false, true}, the first load fails, the
    // second succeeds and later ones get by_default.
    loaded = owner->interstitial_fill.take();
}
bool ScriptedAds::Interstitial::is_loaded() const {
    // Queries are logged too, so they count in calls. A const method can do this because owner
    // points to a non-const object.
    owner->record("admob.interstitial.is_loaded");
    return loaded;
}
void ScriptedAds::Interstitial::show() {
    owner->record("admob.interstitial.show");
    // Showing does not clear loaded; it keeps its value until another load or the test changes it.
    ++shows;
}

void ScriptedAds::Rewarded::load(const AdRequest&) {
    owner->record("admob.rewarded.load");
    loaded = owner->rewarded_fill.take();
}
bool ScriptedAds::Rewarded::is_loaded() const {
    owner->record("admob.rewarded.is_loaded");
    return loaded;
}
void ScriptedAds::Rewarded::show() {
    owner->record("admob.rewarded.show");
    // No event is raised here; the test raises the reward and other events itself.
    ++shows;
}

namespace {

class ScriptedAdmob : public AdmobSdk {
public:
    explicit ScriptedAdmob(std::shared_ptr<ScriptedAds> s) : s_(std::move(s)) {}
    void initialize(const std::string& app_id) override {
        s_->record("admob.initialize " + app_id);
        s_->admob_app_id = app_id;
    }
    std::shared_ptr<AdmobBannerView> create_banner(const std::string& unit, AdSize, AdPosition) override {
        s_->record("admob.banner.create " + unit);
        auto b = std::make_shared<ScriptedAds::Banner>();
        // A plain pointer, because ScriptedAds already owns the advert through its list and a
        // shared pointer back would form a cycle. The advert must not be used after its owner has
        // gone.
        b->owner = s_.get();
        b->unit_id = unit;
        s_->banners.push_back(b);
        return b;
    }
    std::shared_ptr<AdmobInterstitialAd> create_interstitial(const std::string& unit) override {
        s_->record("admob.interstitial.create " + unit);
        auto i = std::make_shared<ScriptedAds::Interstitial>();
        i->owner = s_.get();
        i->unit_id = unit;
        s_->interstitials.push_back(i);
        return i;
    }
    std::shared_ptr<AdmobRewardedAd> create_rewarded_ad(const std::string& unit) override {
        s_->record("admob.rewarded.create " + unit);
        auto r = std::make_shared<ScriptedAds::Rewarded>();
        r->owner = s_.get();
        r->unit_id = unit;
        s_->rewarded_ads.push_back(r);
        return r;
    }

private:
    std::shared_ptr<ScriptedAds> s_;
};

class ScriptedVidora : public VidoraSdk {
public:
    explicit ScriptedVidora(std::shared_ptr<ScriptedAds> s) : s_(std::move(s)) {}
    bool is_supported() const override {
        s_->record("vidora.is_supported");
        return s_->vidora_supported;
    }
    bool is_initialized() const override {
        s_->record("vidora.is_initialized");
        return s_->vidora_initialized;
    }
    void initialize(const std::string& game_id, bool test_mode) override {
        s_->record("vidora.initialize " + game_id + " test_mode=" + (test_mode ? "1" : "0"));
        s_->vidora_initialized = true;
    }
    bool is_ready(const std::string& placement) const override {
        s_->record("vidora.is_ready " + placement);
        auto it = s_->vidora_ready.find(placement);
        // A placement missing from the map counts as not ready, and find does not add it.
        return it != s_->vidora_ready.end() && it->second;
    }
    void show(const std::string& placement, ResultCallback on_result) override {
        s_->record("vidora.show " + placement);
        // The callback is stored, not run. Its position in the list is the index
        // finish_vidora_show expects.
        s_->vidora_shows.push_back({placement, std::move(on_result)});
    }

private:
    std::shared_ptr<ScriptedAds> s_;
};

class ScriptedApplovin : public ApplovinSdk {
public:
    explicit ScriptedApplovin(std::shared_ptr<ScriptedAds> s) : s_(std::move(s)) {}
    void set_sdk_key(const std::string& key) override { s_->record("applovin.set_sdk_key " + key); }
    void initialize() override { s_->record("applovin.initialize"); }
    void preload_interstitial() override {
        s_->record("applovin.preload");
        // Each preload overwrites the flag, so a false answer also withdraws an advert preloaded
        // earlier.
        s_->applovin_preloaded = s_->applovin_fill.take();
    }
    bool has_preloaded_interstitial() const override {
        s_->record("applovin.has_preloaded");
        return s_->applovin_preloaded;
    }
    void show_preloaded_interstitial() override {
        s_->record("applovin.show");
        ++s_->applovin_shows;
    }

private:
    std::shared_ptr<ScriptedAds> s_;
};

class ScriptedStartApp : public StartAppSdk {
public:
    explicit ScriptedStartApp(std::shared_ptr<ScriptedAds> s) : s_(std::move(s)) {}
    void show_splash(const std::string& app_id) override {
        s_->record("startapp.show_splash " + app_id);
        // The id matters only until set-up succeeds. Calls with "", "app" and "" leave
        // splashes_shown at 0, 1 and 2.
        if (!s_->startapp_set_up) {
            if (app_id.empty()) return;
            s_->startapp_set_up = true;
        }
        ++s_->splashes_shown;
    }

private:
    std::shared_ptr<ScriptedAds> s_;
};

}  // namespace

AdSdks ScriptedAds::sdks() {
    // Needs this object to be owned by a shared_ptr already; otherwise shared_from_this throws.
    // Each adapter keeps a share.
    auto self = shared_from_this();
    AdSdks s;
    s.admob = std::make_shared<ScriptedAdmob>(self);
    s.vidora = std::make_shared<ScriptedVidora>(self);
    s.applovin = std::make_shared<ScriptedApplovin>(self);
    s.startapp = std::make_shared<ScriptedStartApp>(self);
    return s;
}

int ScriptedAds::count(std::string_view call) const {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [call](const std::string& c) {
        // The space check stops partial names from matching: "vidora.is_ready" counts
        // "vidora.is_ready video", but "vidora.is" does not. The size test keeps the index in
        // range.
        return c == call || (c.size() > call.size() && c.compare(0, call.size(), call) == 0 && c[call.size()] == ' ');
    }));
}

std::vector<std::string> ScriptedAds::calls_from(size_t first) const {
    // A test can note calls.size() before an action and pass it here to get only the newer calls;
    // a start at or past the end gives an empty list.
    if (first >= calls.size()) return {};
    return {calls.begin() + static_cast<std::ptrdiff_t>(first), calls.end()};
}

void ScriptedAds::finish_vidora_show(size_t index, ShowResult result) {
    if (index >= vidora_shows.size()) return;
    // Copied, so the queued task does not depend on vidora_shows, which may grow before it runs.
    auto fn = vidora_shows[index].on_result;
    if (fn) run_on_main_thread([fn, result] { fn(result); });
}

}  // namespace ads
