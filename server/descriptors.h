// The process's file descriptors: its limit, raised at start as far as the
// system lets it, and what the accept path may hand to connections. Every
// connection holds a descriptor; the rest (the listening socket, the event
// loop's own, the identity file, a /metrics scrape's look at /proc) are
// counted once at start and covered by a spare few after that.
#pragma once

#include <cstddef>

namespace parvanta::server {

// Descriptors kept from connections altogether, for what the server opens
// besides them after start, and to accept a connection only to close it.
inline constexpr std::size_t kSpareDescriptors = 8;
// The last descriptors before those, given to a newcomer only in exchange
// for a connection that has not finished its HTTP request: while a flood of
// silent connections lasts, /healthz and a fresh client still get in.
inline constexpr std::size_t kReservedDescriptors = 16;

struct DescriptorLimit {
    std::size_t before = 0;  // the soft limit the process started with
    std::size_t soft = 0;    // the soft limit now
    std::size_t hard = 0;
};

// Raises the soft RLIMIT_NOFILE to the hard one (an unlimited hard limit
// stays at what the kernel allows a process, nr_open).
DescriptorLimit raiseDescriptorLimit();

// Descriptors the process holds now (a look at /proc/self/fd), -1 when unknown.
long long descriptorsInUse();

// What the accept path may open: the soft limit (read each time, so a
// limit changed while the server runs counts) less what was open at rest
// and the spare.
class DescriptorBudget {
public:
    explicit DescriptorBudget(std::size_t atRest) : atRest_(atRest) {}

    std::size_t usable() const;
    // With `connections` open (the new one among them): past what
    // connections may hold, or in the reserve, where an unfinished request
    // gives way to it.
    bool exhausted(std::size_t connections) const { return connections > usable(); }
    bool inReserve(std::size_t connections) const { return connections + kReservedDescriptors > usable(); }

private:
    std::size_t atRest_;
};

}  // namespace parvanta::server
