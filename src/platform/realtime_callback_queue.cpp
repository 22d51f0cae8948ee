/*
 * Holds posted callbacks and, on deliver(), calls each on the registered targets in registration
 * order.
 */
#include "platform/realtime_callback_queue.h"

#include <algorithm>

namespace parvanta {

void RealtimeCallbackQueue::addTarget(RealtimeCallbacks* target) {
    if (!registered(target)) targets_.push_back(target);
}

void RealtimeCallbackQueue::removeTarget(RealtimeCallbacks* target) {
    targets_.erase(std::remove(targets_.begin(), targets_.end(), target), targets_.end());
}

bool RealtimeCallbackQueue::registered(const RealtimeCallbacks* target) const {
    return std::find(targets_.begin(), targets_.end(), target) != targets_.end();
}

void RealtimeCallbackQueue::deliver() {
    // The count is taken before the loop; the emptiness test covers a nested deliver() that has
    // already drained the queue.
    for (std::size_t n = pending_.size(); n > 0 && !pending_.empty(); --n) {
        const Callback callback = std::move(pending_.front());
        // Popped before it is called, so a nested deliver() cannot run it again.
        pending_.pop_front();
        // A copy: targets may register or leave while hearing the callback.
        const std::vector<RealtimeCallbacks*> round = targets_;
        for (RealtimeCallbacks* target : round)
            if (registered(target)) callback(*target);
    }
}

}  // namespace parvanta
