// parvanta-redirect-cost: what following kRoomElsewhere costs a client,
// against what a direct join costs. A room is made on process A; then, N
// times each: a direct join (connect to A, hello, join, leave) and a
// redirected one (connect to B, hello, join answered kRoomElsewhere, then
// connect to the address it names, hello, join, leave). Prints p50/p99/max
// of both in ms. bench/redirect_cost.sh starts Redis and the two processes:
//   build/server/parvanta-redirect-cost PORT_A PORT_B [TIMES=200]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "net/ws/blocking_client.h"

namespace {

using namespace parvanta;
using Clock = std::chrono::steady_clock;

constexpr const char* kRoom = "BENCHROOM";

std::uint16_t portOf(const std::string& url) { return static_cast<std::uint16_t>(std::stoi(url.substr(url.rfind(':') + 1))); }

// Connect, hello, join by name: the answer to the join.
wire::ServerMessage joinAt(ws::BlockingClient& client, std::uint16_t port, const std::string& user) {
    client.connect("127.0.0.1", port, std::string(wire::kRealtimePath));
    client.greet(user, user);
    client.send(wire::JoinRoom{kRoom});
    for (;;) {
        std::optional<wire::ServerMessage> answer = client.next();
        if (!answer) throw std::runtime_error("no answer to the join");
        if (std::get_if<wire::Joined>(&*answer) || std::get_if<wire::OpFailed>(&*answer)) return *answer;
    }
}

void leave(ws::BlockingClient& client) {
    client.send(wire::LeaveRoom{false});
    client.waitFor<wire::LeftRoom>();
    client.close();
}

double direct(std::uint16_t portA, int n) {
    const auto start = Clock::now();
    ws::BlockingClient client;
    if (!std::holds_alternative<wire::Joined>(joinAt(client, portA, "direct-" + std::to_string(n))))
        throw std::runtime_error("a direct join failed");
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    leave(client);
    return ms;
}

double redirected(std::uint16_t portB, int n) {
    const std::string user = "moved-" + std::to_string(n);
    const auto start = Clock::now();
    ws::BlockingClient first;
    const wire::ServerMessage answer = joinAt(first, portB, user);
    const auto* elsewhere = std::get_if<wire::OpFailed>(&answer);
    if (!elsewhere || elsewhere->code != wire::kRoomElsewhere) throw std::runtime_error("B did not send the join to A");
    first.close();
    ws::BlockingClient second;
    if (!std::holds_alternative<wire::Joined>(joinAt(second, portOf(elsewhere->server), user)))
        throw std::runtime_error("the redirected join failed");
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    leave(second);
    return ms;
}

void report(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * ms.size()))]; };
    std::printf("%-10s n=%zu p50_ms=%.2f p99_ms=%.2f max_ms=%.2f\n", what, ms.size(), at(0.5), at(0.99), ms.back());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: parvanta-redirect-cost PORT_A PORT_B [TIMES=200]\n");
        return 2;
    }
    const auto portA = static_cast<std::uint16_t>(std::atoi(argv[1]));
    const auto portB = static_cast<std::uint16_t>(std::atoi(argv[2]));
    const int times = argc > 3 ? std::atoi(argv[3]) : 200;
    try {
        ws::BlockingClient host;
        host.connect("127.0.0.1", portA, std::string(wire::kRealtimePath));
        host.greet("bench-host", "Host");
        RoomOptions options;
        options.emptyRoomTtlMs = 120'000;
        host.send(wire::CreateRoom{kRoom, options});
        if (!host.waitFor<wire::Joined>()) throw std::runtime_error("could not make the room on A");
        std::vector<double> directMs, redirectedMs;
        for (int n = 0; n < times; ++n) {
            directMs.push_back(direct(portA, n));
            redirectedMs.push_back(redirected(portB, n));
        }
        report("direct", directMs);
        report("redirected", redirectedMs);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "parvanta-redirect-cost: %s\n", e.what());
        return 1;
    }
    return 0;
}
