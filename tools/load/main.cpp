// parvanta-load: many rooms of connected clients relaying match-sized
// events through parvanta-server or, as a reference, nats-server; or many
// idle connections, for the server's memory per client.
#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "descriptor_limit.h"
#include "load_processes.h"

namespace {

using namespace parvanta::load;

int coresWeMayUse() {
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

const char* relayName(const LoadOptions& options) {
    return options.relay == LoadOptions::Relay::Parvanta ? "parvanta" : "nats";
}

void printTraffic(const LoadOptions& options, const RunFigures& run) {
    const LoadFigures& clients = run.clients;
    const double seconds = run.windowSeconds > 0 ? run.windowSeconds : 1;
    // Every message sent to a room of k clients reaches its k-1 others.
    const long long expected = clients.sentCount() * (options.clientsPerRoom - 1);
    std::printf(
        "relay=%s procs=%d rooms=%d clients=%d offered_per_s=%.0f seconds=%.1f sent=%lld delivered=%lld "
        "delivered_per_s=%.1f expected_per_s=%.1f lost=%lld p50_ms=%.3f p99_ms=%.3f p999_ms=%.3f failures=%d "
        "server_cpu_s=%.2f server_rss_kb=%ld load_cpu_s=%.2f",
        relayName(options), options.procs, options.rooms, options.clients(), options.offeredPerSecond, seconds,
        clients.sentCount(), clients.deliveredCount(), clients.deliveredCount() / seconds, expected / seconds,
        expected - clients.deliveredCount(), clients.latencies().percentileMs(0.5),
        clients.latencies().percentileMs(0.99), clients.latencies().percentileMs(0.999), clients.failures(),
        run.serverCpuSeconds, run.serverRssAfterKb, run.loadCpuSeconds);
    if (options.flood) {
        std::printf(" flood=%s flood_clients=%d flood_rate=%.0f", std::string(floodKindName(*options.flood)).c_str(),
                    options.floodClients, options.floodRate);
        for (const auto& [what, count] : run.flood.counts()) std::printf(" flood_%s=%lld", what.c_str(), count);
    }
    std::printf("\n");
}

void printIdle(const LoadOptions& options, const RunFigures& run) {
    const int connected = run.clients.readyCount();
    const long before = run.serverRssBeforeKb, after = run.serverRssAfterKb;
    const double perClient = before > 0 && after > 0 && connected > 0 ? double(after - before) / connected : -1;
    std::printf(
        "relay=%s mode=idle procs=%d clients=%d connected=%d rss_before_kb=%ld rss_after_kb=%ld kb_per_client=%.2f "
        "failures=%d\n",
        relayName(options), options.procs, options.idleClients, connected, before, after, perClient,
        run.clients.failures());
}

}  // namespace

int main(int argc, char** argv) {
    LoadOptions options;
    std::string error;
    if (!parseLoadOptions(std::vector<std::string>(argv + 1, argv + argc), coresWeMayUse(), options, error)) {
        std::cerr << "parvanta-load: " << error << '\n';
        return 2;
    }
    if (options.help) {
        std::cout << loadUsage();
        return 0;
    }
    // A flood process holds two sockets a flooder at most (silent: a
    // WebSocket and a half-sent request), and closed ones linger a moment.
    const long perProcess = std::max<long>((options.clients() + options.procs - 1) / options.procs,
                                           options.flood ? 4L * options.floodClients : 0) + 64;
    if (const std::string tooLow = raiseDescriptorLimit(perProcess); !tooLow.empty()) {
        std::cerr << "parvanta-load: " << tooLow << '\n';
        return 2;
    }
    std::cout.flush();  // nothing buffered may be written twice by the forked processes
    const RunFigures run = runAcrossProcesses(options);
    if (options.idle()) printIdle(options, run);
    else printTraffic(options, run);
    if (run.clients.failures())
        std::cerr << "parvanta-load: " << run.clients.failures() << " failures, the first: " << run.clients.firstFailure()
                  << '\n';
    return run.clients.failures() || !run.started ? 1 : 0;
}
