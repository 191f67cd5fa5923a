// The StartApp SDK: a splash advert with the SDK's default look. The SDK sets itself up at
// its first successful use with the application id; with an empty id the set-up fails and
// no splash is shown (a later call with an id tries again).
#pragma once

#include <string>

namespace ads {

class StartAppSdk {
public:
    virtual ~StartAppSdk() = default;
    virtual void show_splash(const std::string& app_id) = 0;
};

}  // namespace ads
