// The AppLovin SDK: one interstitial for the default zone, preloaded and then shown.
#pragma once

#include <string>

namespace ads {

class ApplovinSdk {
public:
    virtual ~ApplovinSdk() = default;
    virtual void set_sdk_key(const std::string& key) = 0;
    virtual void initialize() = 0;
    virtual void preload_interstitial() = 0;              // default zone
    virtual bool has_preloaded_interstitial() const = 0;  // default zone
    virtual void show_preloaded_interstitial() = 0;       // no placement name
};

}  // namespace ads
