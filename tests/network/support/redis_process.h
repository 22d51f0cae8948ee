// Starts Debian's redis-server for a test on a free loopback port, with no
// persistence, in a folder of its own, and stops it when the object goes.
// Tests that need Redis skip themselves (GTEST_SKIP with redisMissing())
// where redis-server is not installed; scripts/setup.sh installs it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace parvanta::testing {

// A loopback port nothing listens on now (taken back at once: a test gives
// it to the process it starts next).
std::uint16_t freeLoopbackPort();

class RedisProcess {
public:
    // Throws std::runtime_error when redis-server does not answer within a few seconds.
    RedisProcess();
    ~RedisProcess();
    RedisProcess(const RedisProcess&) = delete;
    RedisProcess& operator=(const RedisProcess&) = delete;

    std::uint16_t port() const { return port_; }
    std::string url() const { return "redis://127.0.0.1:" + std::to_string(port_); }

    // SIGTERM and wait; start() again on the same port (what a restarted Redis looks like to its clients).
    void stop();
    void start();
    bool running() const { return pid_ > 0; }
    // Stops answering without closing anything (SIGSTOP), and back (SIGCONT).
    void freeze();
    void thaw();

    // The keys matching `pattern` now (redis-cli --scan), one a line.
    std::string keys(const std::string& pattern) const;

    // The reason to skip, or nothing when redis-server can be run.
    static std::optional<std::string> redisMissing();
    static std::string binary();

private:
    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
    std::string dir_;
};

}  // namespace parvanta::testing
