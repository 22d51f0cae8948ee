// parvanta-server as an object: listens, accepts, runs the lobby's sweeps,
// and shuts down gracefully (close frames to everyone, then a deadline).
#pragma once

#include <cstdint>
#include <memory>

#include "options.h"

namespace parvanta::server {

class Server {
public:
    explicit Server(ServerOptions options);
    ~Server();

    // Binds and listens; returns the port (the chosen one for port 0).
    // Throws std::runtime_error when the address cannot be bound.
    std::uint16_t listen();
    // Runs until stop() or SIGINT/SIGTERM, on options.threads threads.
    void run();
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace parvanta::server
