// What every connection of one server shares. The room service inside is
// touched only on `lobby`, the strand that owns all room state; sessions run
// on their own strands and post to it.
#pragma once

#include <utility>  // before Boost: 1.74 misses it for std::exchange

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>

#include <atomic>
#include <memory>

#include "connection_limits.h"
#include "identity_registry.h"
#include "metrics.h"
#include "options.h"
#include "room_service.h"
#include "static_files.h"

namespace parvanta::server {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

struct ServerContext {
    ServerContext(const ServerOptions& o, asio::io_context& io)
        : options(o), lobby(asio::make_strand(io)), identities(o.maxIdentities, o.identityFile),
          rooms(identities, RoomServiceLimits{o.maxRooms}),
          files(o.webRoot.empty() ? nullptr : std::make_unique<const StaticFiles>(o.webRoot)),
          limits(o.maxConnections, o.maxConnectionsPerAddress, metrics) {}

    const ServerOptions& options;
    asio::strand<asio::io_context::executor_type> lobby;
    IdentityRegistry identities;  // any thread; loaded before `rooms`, which asks it
    RoomService rooms;  // on `lobby` only
    std::unique_ptr<const StaticFiles> files;  // read-only, any thread; null without --web
    Metrics metrics;
    ConnectionLimits limits;  // after `metrics`, which it counts into
    std::atomic<PeerId> nextPeer{1};
    std::atomic<bool> stopping{false};
};

// Reads one HTTP request from a fresh connection: an upgrade becomes a
// WebSocket session, anything else is answered (/metrics, /healthz, the
// client's files) and closed.
// `slot` is the connection's place under the caps, held until its socket goes.
void startHttpSession(ServerContext& context, tcp::socket socket, std::unique_ptr<ConnectionLimits::Slot> slot);

}  // namespace parvanta::server
