// A real redis-server for a test, on a free loopback port, with nothing
// kept on disk; stopped (SIGTERM, then SIGKILL) when the object goes away.
// Tests of several parvanta-server processes share their directory on it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace parvanta::testing {

class RedisServer {
public:
    // Throws std::runtime_error when it does not answer PING within a few
    // seconds.
    RedisServer();
    ~RedisServer();
    RedisServer(const RedisServer&) = delete;
    RedisServer& operator=(const RedisServer&) = delete;

    // "" when redis-server can be started here, else why not (the test
    // skips with it).
    static std::string missing();
    std::string url() const { return "redis://127.0.0.1:" + std::to_string(port_); }
    std::uint16_t port() const { return port_; }
    void stop();
    // Started again on the same port (its data gone, as after a crash).
    void restart();

private:
    void start();
    bool answersPing() const;

    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
};

// A loopback port nobody listens on right now, for a process that must know
// its own address before it starts.
std::uint16_t freeLoopbackPort();

}  // namespace parvanta::testing
