// The connections that have not yet sent a whole HTTP request, oldest
// first. When descriptors run short the accept path closes the oldest of
// them to make room: a client that connects and says nothing loses its
// place to one that came later and speaks, never the other way round.
// Any thread: sessions come and go on the workers, the accept path evicts
// from the control thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace parvanta::server {

class PendingRequests {
public:
    using Ticket = std::uint64_t;

    // `evict` closes the connection; it is called at most once, outside the
    // lock, and must only post the work to the connection's own thread.
    Ticket add(std::function<void()> evict);
    // The request came whole, or the connection went: it is no longer pending.
    void remove(Ticket ticket);
    // Closes the oldest; false when none is pending.
    bool evictOldest();
    std::size_t size() const;

private:
    mutable std::mutex mutex_;
    Ticket next_ = 1;
    std::map<Ticket, std::function<void()>> pending_;  // tickets grow: the first is the oldest
};

}  // namespace parvanta::server
