// parvanta-identity-flood: what a flood of new identity bindings costs the
// other players. Flooding threads connect again and again, each time from
// another loopback address, with a fresh user id and secret (so every hello
// binds one id, written to the server's --identity-file), while a bystander
// pair in one room relays an event back and forth; the bystander's round
// trips are reported as p50/p99/max beside the bindings a second. Run by
// hand against a server started with --identity-file on a real disk (and,
// for this server, a --new-identities-per-prefix high enough that every
// hello binds):
//   build/server/parvanta-identity-flood PORT [SECONDS=5] [FLOODERS=8]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "net/ws/blocking_client.h"

namespace {

using namespace parvanta;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

void flood(std::uint16_t port, int flooder, Clock::time_point until, std::atomic<long>& bindings) {
    for (long n = 0; Clock::now() < until; ++n) {
        const std::string source = "127.1." + std::to_string(flooder) + "." + std::to_string(1 + n % 250);
        try {
            ws::BlockingClient c;
            c.connect("127.0.0.1", port, std::string(wire::kRealtimePath), {}, source);
            wire::Hello hello{wire::kProtocolVersion, "flood-" + std::to_string(flooder) + "-" + std::to_string(n), "F", "1", {}};
            hello.secret = "00112233445566778899aabbccddeeff";
            c.send(hello);
            if (c.waitFor<wire::Welcome>(10s)) ++bindings;
        } catch (const std::exception&) {
            std::this_thread::sleep_for(1ms);  // a cap met: try the next address
        }
    }
}

std::unique_ptr<ws::BlockingClient> bystander(std::uint16_t port, const std::string& id) {
    auto c = std::make_unique<ws::BlockingClient>();
    c->connect("127.0.0.1", port, std::string(wire::kRealtimePath));
    c->greet(id, id);
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: parvanta-identity-flood PORT [SECONDS=5] [FLOODERS=8]\n");
        return 2;
    }
    const auto port = static_cast<std::uint16_t>(std::atoi(argv[1]));
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 5;
    const int flooders = argc > 3 ? std::atoi(argv[3]) : 8;

    auto ana = bystander(port, "bystander-ana");
    auto bo = bystander(port, "bystander-bo");
    RoomOptions options;
    options.maxPlayers = 2;
    ana->send(wire::CreateRoom{"", options});
    const auto room = ana->waitFor<wire::Joined>();
    if (!room) return std::fprintf(stderr, "no room\n"), 1;
    bo->send(wire::JoinRoom{room->room.name});
    if (!bo->waitFor<wire::Joined>()) return std::fprintf(stderr, "no join\n"), 1;

    const auto until = Clock::now() + std::chrono::seconds(seconds);
    std::atomic<long> bindings{0};
    std::vector<std::thread> threads;
    for (int f = 0; f < flooders; ++f) threads.emplace_back(flood, port, f, until, std::ref(bindings));

    std::vector<double> trips;
    while (Clock::now() < until) {
        const auto sent = Clock::now();
        ana->send(wire::Raise{1, {}, true});
        if (!bo->waitFor<wire::Event>(10s)) break;
        trips.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        std::this_thread::sleep_for(5ms);
    }
    for (std::thread& t : threads) t.join();
    std::sort(trips.begin(), trips.end());
    const auto at = [&](double q) { return trips.empty() ? 0.0 : trips[static_cast<std::size_t>(q * (trips.size() - 1))]; };
    std::printf("bindings_per_s=%.0f bystander_trips=%zu p50_ms=%.2f p99_ms=%.2f max_ms=%.2f\n",
                static_cast<double>(bindings) / seconds, trips.size(), at(0.5), at(0.99), trips.empty() ? 0.0 : trips.back());
    return 0;
}
