// How the social services of several server processes hear each other: each
// process publishes what its own users did (a status, a private message, a
// friend request, a stored friendship, a nick) as one line, and hears every
// other process's lines. With one process there is nobody to hear, so
// SoloSocialBus drops what is published and the service answers everything
// from its own memory, as a lone server always has.
#pragma once

#include <functional>
#include <string>

namespace parvanta::server {

class SocialBus {
public:
    struct Listener {
        // One line another process (or this one: a bus may echo) published; any thread.
        std::function<void(const std::string& line)> heard;
        // The bus came back after an outage: what was published meanwhile is lost.
        std::function<void()> rejoined;
    };

    virtual ~SocialBus() = default;
    // Called once, before the first publish.
    virtual void listen(Listener listener) = 0;
    // Any thread; never blocks. Lost when the bus is down.
    virtual void publish(std::string line) = 0;
    // False while the bus cannot carry lines (its log said why).
    virtual bool reachable() const = 0;
};

class SoloSocialBus final : public SocialBus {
public:
    void listen(Listener) override {}
    void publish(std::string) override {}
    bool reachable() const override { return true; }
};

}  // namespace parvanta::server
