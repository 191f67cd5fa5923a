#include "ads/AdmobSdk.h"

#include "ads/AdEventQueue.h"

namespace ads {

// Each raise copies the handler, so the event still runs as attached even if the
// handle is gone by the time the main thread gets to it.

void AdmobRewardedAd::raise_loaded() {
    if (auto fn = events.loaded) run_on_main_thread(fn);
}

void AdmobRewardedAd::raise_failed_to_load(std::string message) {
    if (auto fn = events.failed_to_load) run_on_main_thread([fn, message] { fn(message); });
}

void AdmobRewardedAd::raise_opening() {
    if (auto fn = events.opening) run_on_main_thread(fn);
}

void AdmobRewardedAd::raise_failed_to_show(std::string message) {
    if (auto fn = events.failed_to_show) run_on_main_thread([fn, message] { fn(message); });
}

void AdmobRewardedAd::raise_user_earned_reward(double amount, std::string type) {
    if (auto fn = events.user_earned_reward) run_on_main_thread([fn, amount, type] { fn(amount, type); });
}

void AdmobRewardedAd::raise_closed() {
    if (auto fn = events.closed) run_on_main_thread(fn);
}

}  // namespace ads
