// Starts the real parvanta-server binary on a free loopback port for a test
// and stops it (SIGTERM, then SIGKILL) when the object goes away. The server
// is asked for port 0 and prints "listening port=N"; this reads that line.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "wire/realtime_codec.h"

namespace parvanta::testing {

// RLIMIT_NOFILE for the server process alone, set before it starts.
struct DescriptorLimits {
    unsigned long soft = 0;
    unsigned long hard = 0;
};

class ServerProcess {
public:
    // Extra flags go after "--host 127.0.0.1 --port 0". Throws
    // std::runtime_error when the server does not come up within a few seconds.
    explicit ServerProcess(std::vector<std::string> extraArgs = {}, std::string binary = defaultBinary());
    ServerProcess(std::vector<std::string> extraArgs, DescriptorLimits limits);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    std::uint16_t port() const { return port_; }
    std::string url() const { return "ws://127.0.0.1:" + std::to_string(port_) + std::string(wire::kRealtimePath); }
    // The server's stderr (its structured log) goes here; removed with the
    // object unless PARVANTA_KEEP_SERVER_LOG is set.
    const std::string& logPath() const { return logPath_; }
    // Sends SIGTERM and waits; returns the exit status (or -1 when killed).
    int stop(int graceMs = 5000);
    bool running() const { return pid_ > 0; }
    // The server's process id, for tests that look at or limit the process.
    pid_t pid() const { return pid_; }

    // The binary the build produced (PARVANTA_SERVER_BINARY), or
    // $PARVANTA_SERVER when set.
    static std::string defaultBinary();

private:
    void start(std::vector<std::string> args, const DescriptorLimits* limits);

    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
    std::string logPath_;
    std::string dataDir_;  // the database's folder the server was given, when the test named none
};

}  // namespace parvanta::testing
