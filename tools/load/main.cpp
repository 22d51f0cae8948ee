// parvanta-load: many rooms of connected clients relaying match-sized
// events through parvanta-server or, as a reference, nats-server.
#include <utility>

#include <boost/asio/io_context.hpp>
#include <cstdio>
#include <iostream>

#include "load_run.h"

int main(int argc, char** argv) {
    using namespace parvanta::load;
    LoadOptions options;
    std::string error;
    if (!parseLoadOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::cerr << "parvanta-load: " << error << '\n';
        return 2;
    }
    if (options.help) {
        std::cout << kLoadUsage;
        return 0;
    }
    boost::asio::io_context io(1);
    LoadRun run(io, options);
    run.noteRssAtStart();
    run.begin();
    if (options.relay == LoadOptions::Relay::Parvanta) startParvantaClients(io, run);
    else startNatsClients(io, run);
    io.run();

    LoadFigures& figures = run.figures();
    const long before = run.rssBefore(), after = run.rssAfter();
    const double perRoom = before > 0 && after > 0 ? static_cast<double>(after - before) / options.rooms : -1;
    std::printf(
        "relay=%s rooms=%d seconds=%.1f sent=%lld delivered=%lld delivered_per_s=%.1f p50_ms=%.3f p99_ms=%.3f "
        "rss_before_kb=%ld rss_after_kb=%ld rss_per_room_kb=%.1f failures=%d\n",
        options.relay == LoadOptions::Relay::Parvanta ? "parvanta" : "nats", options.rooms, figures.seconds(),
        figures.sentCount(), figures.deliveredCount(), figures.deliveredPerSecond(), figures.latencyMs(0.5),
        figures.latencyMs(0.99), before, after, perRoom, figures.failures());
    if (figures.failures()) std::cerr << "parvanta-load: first failure: " << figures.firstFailure() << '\n';
    // Every message sent to a room of k clients reaches k-1 others.
    const long long expected = figures.sentCount() * (options.clientsPerRoom - 1);
    if (run.started() && figures.deliveredCount() < expected)
        std::cerr << "parvanta-load: " << expected - figures.deliveredCount() << " of " << expected
                  << " deliveries did not arrive\n";
    return figures.failures() || !run.started() ? 1 : 0;
}
