// A message pipe to the realtime server: WebSocket text frames, opened by
// address. The native build uses Boost.Beast on a thread of its own, the
// browser build the page's WebSocket; either way the game sees it only here,
// polled once per frame on the main thread.
#pragma once

#include <string>
#include <vector>

namespace parvanta {

struct TransportEvent {
    enum class Kind { Opened, Message, Closed } kind;
    std::string text;  // the frame for Message, the reason for Closed
};

class RealtimeTransport {
public:
    virtual ~RealtimeTransport() = default;
    // Starts opening the connection; the outcome arrives as Opened or Closed.
    virtual void open(const std::string& url) = 0;
    virtual void send(const std::string& frame) = 0;
    virtual void close() = 0;
    // Everything that happened since the last call, in order.
    virtual std::vector<TransportEvent> poll() = 0;
    // Frames queued and not yet written (for back-pressure).
    virtual std::size_t pendingFrames() const { return 0; }
};

}  // namespace parvanta
