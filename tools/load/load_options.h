// The command line of parvanta-load.
#pragma once

#include <string>
#include <vector>

namespace parvanta::load {

struct LoadOptions {
    enum class Relay { Parvanta, Nats } relay = Relay::Parvanta;
    std::string host;
    std::string port;
    int rooms = 10;
    int clientsPerRoom = 4;
    double seconds = 10;
    double ratePerClient = 4;  // messages per second each client raises
    long serverPid = 0;        // 0: no memory figures
    double setupSeconds = 20;  // time allowed for every room to fill
    bool help = false;
};

extern const char* const kLoadUsage;

// ws://HOST:PORT speaks the game's protocol, nats://HOST:PORT the NATS text
// protocol. False with a one-line reason on a bad argument.
bool parseLoadOptions(const std::vector<std::string>& args, LoadOptions& options, std::string& error);

}  // namespace parvanta::load
