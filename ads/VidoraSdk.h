// The video-ad network's SDK: numbered-by-name placements with readiness, and a show
// whose end is reported as failed, skipped or finished.
//
//   if (sdk.is_supported() && !sdk.is_initialized()) sdk.initialize(game_id, false);
//   if (sdk.is_ready("rewardedVideo")) sdk.show("rewardedVideo", on_result);
//
// The result callback reaches the main thread (see AdEventQueue.h).
#pragma once

#include <functional>
#include <string>

namespace ads {

// The facade's two placements.
inline constexpr const char* kVidoraInterstitialPlacement = "video";
inline constexpr const char* kVidoraRewardedPlacement = "rewardedVideo";

enum class ShowResult { Failed, Skipped, Finished };

class VidoraSdk {
public:
    using ResultCallback = std::function<void(ShowResult)>;

    virtual ~VidoraSdk() = default;
    virtual bool is_supported() const = 0;
    virtual bool is_initialized() const = 0;
    virtual void initialize(const std::string& game_id, bool test_mode) = 0;
    virtual bool is_ready(const std::string& placement) const = 0;
    // An empty callback: no result is reported.
    virtual void show(const std::string& placement, ResultCallback on_result) = 0;
};

}  // namespace ads
