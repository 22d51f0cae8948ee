/*
 * Keeps one eviction callback per waiting connection under a growing ticket, with one mutex
 * guarding both map and counter.
 */
#include "pending_requests.h"

#include <utility>

namespace parvanta::server {

PendingRequests::Ticket PendingRequests::add(std::function<void()> evict) {
    std::lock_guard<std::mutex> lock(mutex_);
    const Ticket ticket = next_++;
    pending_.emplace(ticket, std::move(evict));
    return ticket;
}

// Removing a ticket that was already evicted does nothing, so a session may call this however it
// ended.
void PendingRequests::remove(Ticket ticket) {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.erase(ticket);
}

bool PendingRequests::evictOldest() {
    std::function<void()> evict;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (pending_.empty()) return false;
        evict = std::move(pending_.begin()->second);
        pending_.erase(pending_.begin());
    }
    // Called after the lock is released, since a callback that reached remove() on this thread
    // would otherwise deadlock.
    evict();
    return true;
}

std::size_t PendingRequests::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_.size();
}

}  // namespace parvanta::server
