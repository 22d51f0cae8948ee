// The callbacks a RealtimeClient owes its targets, kept until service():
// each is delivered to every target registered at the time, in the order
// they were queued. A target removed while a callback is being delivered
// hears nothing more, not even the rest of that callback's round; one added
// during a round hears the next callback. What delivering queues waits for
// the next deliver(), so a callback that answers by calling the client
// cannot keep one frame delivering for ever.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "platform/realtime.h"

namespace parvanta {

class RealtimeCallbackQueue {
public:
    using Callback = std::function<void(RealtimeCallbacks&)>;

    // Adding a target twice registers it once.
    void addTarget(RealtimeCallbacks* target);
    void removeTarget(RealtimeCallbacks* target);

    void post(Callback callback) { pending_.push_back(std::move(callback)); }
    // Delivers what was queued before this call.
    void deliver();
    bool empty() const { return pending_.empty(); }

private:
    bool registered(const RealtimeCallbacks* target) const;

    std::vector<RealtimeCallbacks*> targets_;
    std::deque<Callback> pending_;
};

}  // namespace parvanta
