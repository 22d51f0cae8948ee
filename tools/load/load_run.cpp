/*
 * Runs one load process: it launches its share of the clients, tells the parent when they are in
 * place and reports their figures at the end. Clients come back through settled(), clientReady()
 * and clientFailed(), while listen() waits on the same event loop for the parent's lines. "go"
 * opens the window, and "stop" ends the loop, after which runLoadProcess() sends the result.
 */
#include "load_run.h"

#include <unistd.h>

#include <boost/asio/read_until.hpp>
#include <istream>

namespace parvanta::load {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

constexpr int kConnectingAtOnce = 256;

}  // namespace

// A long result line may go into the pipe in parts, so the rest is written until all is out.
void writeLine(int fd, const std::string& line) {
    const std::string text = line + '\n';
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n <= 0) return;  // the parent is gone; it reads nothing more
        written += static_cast<std::size_t>(n);
    }
}

tcp::endpoint resolveTarget(asio::io_context& io, const LoadOptions& options) {
    tcp::resolver resolver(io);
    const auto results = resolver.resolve(options.host, options.port);
    for (const auto& entry : results)
        if (entry.endpoint().address().is_v4()) return entry.endpoint();
    // This form of resolve() throws rather than give an empty list, so begin() is valid.
    return results.begin()->endpoint();
}

LoadRun::LoadRun(asio::io_context& io, const LoadOptions& options, int firstClient, int clientCount, int fromParent,
                 int toParent)
    : io_(io),
      options_(options),
      target_(resolveTarget(io, options)),
      fromParent_(io, fromParent),
      toParent_(toParent),
      firstClient_(firstClient),
      clientCount_(clientCount) {}

void LoadRun::start(std::function<void(int)> launch) {
    launch_ = std::move(launch);
    listen();
    launchMore();
}

void LoadRun::launchMore() {
    while (connecting_ < kConnectingAtOnce && launched_ < clientCount_ && !stopped_) {
        // Counted before launch_ is called, so a client that settles within the call finds both
        // counters up to date. With firstClient_ 12 and clientCount_ 8 the clients launched are 12
        // to 19.
        ++connecting_;
        launch_(firstClient_ + launched_++);
    }
}

// Needed exactly once for each launch: a missed call takes up a place for good, and an extra one
// lifts the limit.
void LoadRun::settled() {
    --connecting_;
    launchMore();
}

void LoadRun::clientReady() {
    figures_.ready();
    checkReady();
}

void LoadRun::clientFailed(const std::string& why) {
    figures_.failed(why);
    // A room short of a member never fills: no point waiting for it.
    if (!options_.idle() && !toldReady_ && !std::exchange(toldGaveUp_, true)) tellParent("gave-up");
    checkReady();
}

// A failed client leaves its room short for good, so a traffic run waits
// for every client; an idle run measures the clients that did connect.
void LoadRun::checkReady() {
    // An idle run of 100 clients with 97 ready and 3 failed adds up to 100 and is settled.
    const int settled = figures_.readyCount() + (options_.idle() ? figures_.failures() : 0);
    if (settled >= clientCount_ && !std::exchange(toldReady_, true)) tellParent("ready");
}

// Reads a single line; onParentLine() calls it again for the next. Bytes after the newline stay in
// parentInput_ until then.
void LoadRun::listen() {
    asio::async_read_until(fromParent_, parentInput_, '\n', [this](const boost::system::error_code& error, std::size_t) {
        std::string line;
        if (!error) {
            std::istream stream(&parentInput_);
            std::getline(stream, line);
        }
        // A parent that has gone away stops the run as well.
        onParentLine(error ? "stop" : line);
    });
}

void LoadRun::onParentLine(const std::string& line) {
    long long begin = 0, end = 0;
    if (line == "stop") {
        stopped_ = true;
        io_.stop();
        return;
    }
    if (std::sscanf(line.c_str(), "go %lld %lld", &begin, &end) == 2) {
        figures_.window(begin, end);
        raising_ = true;
    } else {
        figures_.failed("load process: unexpected line from the parent: '" + line + "'");
    }
    listen();
}

void LoadRun::tellParent(const std::string& line) { writeLine(toParent_, line); }

void LoadRun::report() { tellParent("result " + figures_.encode()); }

// An exception still sends a result line, so the parent gets the reason and need not wait for its
// deadline.
int runReportingCrash(const std::string& who, int toParent, const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& error) {
        LoadFigures figures;
        figures.failed(who + ": " + error.what());
        writeLine(toParent, "result " + figures.encode());
        return 1;
    }
    return 0;
}

int runLoadProcess(const LoadOptions& options, int firstClient, int clientCount, int fromParent, int toParent) {
    return runReportingCrash("load process", toParent, [&] {
        asio::io_context io(1);
        LoadRun run(io, options, firstClient, clientCount, fromParent, toParent);
        if (options.relay == LoadOptions::Relay::Parvanta) startParvantaClients(io, run);
        else startNatsClients(io, run);
        // The read pending in listen() keeps run() from returning before "stop", so the report
        // comes after the last figure is counted.
        io.run();
        run.report();
    });
}

}  // namespace parvanta::load
