// The command line of parvanta-load.
#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "flood_kind.h"

namespace parvanta::load {

struct LoadOptions {
    enum class Relay { Parvanta, Nats } relay = Relay::Parvanta;
    std::string host;
    std::string port;
    // --servers: HOST:PORT of each parvanta-server process; load process k
    // talks to the (k mod n)-th. Empty: every one talks to host:port.
    std::vector<std::pair<std::string, std::string>> servers;
    int rooms = 1000;
    int clientsPerRoom = 4;
    double seconds = 10;
    double offeredPerSecond = 30000;  // messages raised per second by all clients together
    int idleClients = 0;              // > 0: the idle run instead of traffic
    int procs = 0;                    // load processes; 0 until parsing picks the default
    long serverPid = 0;               // 0: no server figures
    int sources = 16;                 // loopback source addresses of the measured clients (127.1.k.2, one /24 each)
    std::optional<FloodKind> flood;   // hostile clients alongside the measured ones
    int floodClients = 64;
    double floodRate = 250;           // frames a second per flooding connection
    std::string floodFrom = "127.0.0.200";
    bool help = false;

    bool idle() const { return idleClients > 0; }
    LoadOptions onServer(int loadProcess) const {
        LoadOptions share = *this;
        if (servers.empty()) return share;
        std::tie(share.host, share.port) = servers[static_cast<std::size_t>(loadProcess) % servers.size()];
        return share;
    }
    int clients() const { return idle() ? idleClients : rooms * clientsPerRoom; }
    double ratePerClient() const { return offeredPerSecond / (rooms * clientsPerRoom); }
    // Connecting thousands of clients takes a while; a stuck run still ends.
    double setupSeconds() const { return 20 + clients() / 1000.0; }
};

// The text of --help, with the option list made from the option table.
std::string loadUsage();

// ws://HOST:PORT speaks the game's protocol, nats://HOST:PORT the NATS text
// protocol. availableCores picks the default --procs. False with a one-line
// reason on a bad argument.
bool parseLoadOptions(const std::vector<std::string>& args, int availableCores, LoadOptions& options,
                      std::string& error);

}  // namespace parvanta::load
