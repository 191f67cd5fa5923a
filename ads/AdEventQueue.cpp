/*
 * Callbacks handed in from any thread wait in one process-wide queue, guarded by a mutex, until
 * the pump's input_phase runs them once a frame. Constructing an AdEventPump records the main
 * thread, which decides whether run_on_main_thread calls at once or queues; until then it queues
 * everything. Destroying the pump empties the queue.
 */
#include "ads/AdEventQueue.h"

#include "ads/AdSdks.h"
#include "ads/HouseAds.h"

namespace ads {

AdEventQueue& AdEventQueue::instance() {
    static AdEventQueue q;
    return q;
}

void AdEventQueue::post(std::function<void()> fn) {
    if (!fn) return;
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(fn));
}

int AdEventQueue::drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The swap lets the mutex go before callbacks run, since one that posts would otherwise
        // lock it twice. If one of three callbacks posts another, drain returns 3 and the new one
        // stays pending.
        batch.swap(queue_);
    }
    for (auto& fn : batch) fn();
    return static_cast<int>(batch.size());
}

size_t AdEventQueue::pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
}

void AdEventQueue::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.clear();
}

void AdEventQueue::set_main_thread(std::thread::id id) {
    std::lock_guard<std::mutex> lock(mutex_);
    main_thread_ = id;
    has_main_thread_ = true;
}

bool AdEventQueue::on_main_thread() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return has_main_thread_ && main_thread_ == std::this_thread::get_id();
}

void post_to_main_thread(std::function<void()> fn) { AdEventQueue::instance().post(std::move(fn)); }

void run_on_main_thread(std::function<void()> fn) {
    if (!fn) return;
    if (AdEventQueue::instance().on_main_thread())
        fn();
    else
        AdEventQueue::instance().post(std::move(fn));
}

AdEventPump::AdEventPump() { AdEventQueue::instance().set_main_thread(std::this_thread::get_id()); }

// Queued events belong to this engine's objects; a later engine must not run them.
AdEventPump::~AdEventPump() { AdEventQueue::instance().clear(); }

void AdEventPump::input_phase() {
    // Ticking first lets events the adverts post during the tick run in the drain just below.
    if (HouseAds* house = house_ads()) house->tick(engine::time().unscaled_delta, engine::time().scale <= 0);
    AdEventQueue::instance().drain();
}

}  // namespace ads
