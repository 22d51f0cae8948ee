/*
 * Collects frames under the mutex in one vector and delivers them on the context's thread from
 * another, which drain() swaps in.
 */
#include "delivery_inbox.h"

#include <boost/asio/post.hpp>

namespace parvanta::server {

asio::execution_context::id DeliveryInbox::id;

DeliveryInbox::DeliveryInbox(asio::execution_context& context)
    : asio::execution_context::service(context), context_(static_cast<asio::io_context&>(context)) {}

void DeliveryInbox::push(std::shared_ptr<Peer> peer, SharedFrame frame) {
    bool first = false;
    {
        const std::lock_guard lock(mutex_);
        // Frames already waiting mean a drain is posted that has yet to swap, so another post
        // would be wasted.
        first = waiting_.empty();
        waiting_.push_back(Delivery{std::move(peer), std::move(frame)});
    }
    if (first) asio::post(context_, [this] { drain(); });
}

void DeliveryInbox::drain() {
    {
        const std::lock_guard lock(mutex_);
        handing_.swap(waiting_);
    }
    // Runs without the lock: a push made meanwhile, even from deliver(), goes to waiting_ and
    // posts the next drain.
    for (Delivery& d : handing_) d.peer->deliver(std::move(d.frame));
    handing_.clear();
}

void DeliveryInbox::shutdown() {
    const std::lock_guard lock(mutex_);
    waiting_.clear();
    handing_.clear();
}

}  // namespace parvanta::server
