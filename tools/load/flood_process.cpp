#include <utility>

#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/streambuf.hpp>
#include <chrono>
#include <istream>

#include "flood_run.h"
#include "load_figures.h"
#include "load_run.h"
#include "traffic_payload.h"

namespace parvanta::load {
namespace {

namespace asio = boost::asio;

class FloodProcess {
public:
    FloodProcess(asio::io_context& io, const LoadOptions& options, int fromParent, int toParent)
        : world_{io, options, *options.flood, resolveTarget(io, options), asio::ip::make_address_v4(options.floodFrom), {}},
          fromParent_(io, fromParent),
          toParent_(toParent),
          end_(io) {}

    void start() {
        writeLine(toParent_, "ready");
        listen();
    }

    void report() {
        writeLine(toParent_, "flood " + world_.tally.encode());
        writeLine(toParent_, "result " + LoadFigures{}.encode());
    }

private:
    void listen() {
        asio::async_read_until(fromParent_, input_, '\n', [this](const boost::system::error_code& error, std::size_t) {
            std::string line;
            if (!error) {
                std::istream stream(&input_);
                std::getline(stream, line);
            }
            // A parent that has gone away stops the flood as well.
            onParentLine(error ? "stop" : line);
        });
    }

    void onParentLine(const std::string& line) {
        long long begin = 0, end = 0;
        if (line == "stop") {
            world_.flooding = false;
            world_.io.stop();
            return;
        }
        if (std::sscanf(line.c_str(), "go %lld %lld", &begin, &end) == 2 && !world_.flooding) {
            world_.flooding = true;
            startFlooders(world_);
            end_.expires_after(std::chrono::microseconds(end - nowMicros()));
            end_.async_wait([this](const boost::system::error_code& error) {
                if (!error) world_.flooding = false;
            });
        } else {
            world_.tally.add("foreign_parent_lines");
        }
        listen();
    }

    FloodWorld world_;
    asio::posix::stream_descriptor fromParent_;
    int toParent_;
    asio::streambuf input_;
    asio::steady_timer end_;
};

}  // namespace

int runFloodProcess(const LoadOptions& options, int fromParent, int toParent) {
    return runReportingCrash("flood process", toParent, [&] {
        asio::io_context io(1);
        FloodProcess flood(io, options, fromParent, toParent);
        flood.start();
        io.run();
        flood.report();
    });
}

}  // namespace parvanta::load
