// One parvanta-server for the social kill trials: started on a free
// loopback port over a data folder, killed with SIGKILL (the crash under
// test) or stopped with SIGTERM, and asked over HTTP.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace parvanta::crashcheck {

class SocialServerRun {
public:
    // Nothing runs (and port() is 0) when the server did not come up.
    SocialServerRun(const std::string& binary, std::vector<std::string> flags);
    ~SocialServerRun();
    SocialServerRun(const SocialServerRun&) = delete;
    SocialServerRun& operator=(const SocialServerRun&) = delete;

    std::uint16_t port() const { return port_; }
    void kill();
    void stop();

private:
    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
};

// The body of GET `target` with `authorization`, or nothing for another status.
std::optional<std::string> httpBody(std::uint16_t port, const std::string& target, const std::string& authorization);

}  // namespace parvanta::crashcheck
