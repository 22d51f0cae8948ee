#include "server.h"

#include <utility>

#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "descriptors.h"
#include "log.h"
#include "server_context.h"

namespace parvanta::server {

namespace {

constexpr auto kSweepEvery = std::chrono::milliseconds(100);
// A failing accept (descriptors run out) is retried after a pause that
// doubles up to a bound: retrying at once would spin a core and flood the log
// while nothing can change.
constexpr auto kFirstAcceptRetry = std::chrono::milliseconds(10);
constexpr auto kLastAcceptRetry = std::chrono::milliseconds(1000);
constexpr auto kLogEvery = std::chrono::seconds(5);

// At most one line per period for an event that can repeat without end; the
// ones held back are counted into the next line.
struct LogThrottle {
    Clock::time_point last{};
    std::uint64_t held = 0;

    bool allow(Clock::time_point now) {
        if (last != Clock::time_point{} && now - last < kLogEvery) {
            ++held;
            return false;
        }
        last = now;
        return true;
    }
    std::uint64_t takeHeld() { return std::exchange(held, 0); }
};

// Every connection holds a descriptor, and the soft limit is often far
// below what the system allows (1024 against a hard limit of a million).
void raiseLimit(Metrics& metrics) {
    const DescriptorLimit limit = raiseDescriptorLimit();
    metrics.descriptorLimit = static_cast<std::int64_t>(limit.soft);
    LogLine(limit.soft < limit.hard ? LogLevel::Warn : LogLevel::Info, "descriptor_limit")
        .kv("soft", limit.soft)
        .kv("hard", limit.hard)
        .kv("was", limit.before);
}

}  // namespace

struct Server::Impl {
    explicit Impl(ServerOptions o)
        : options(std::move(o)), pool(options.threads), context(options, pool), control(pool.control().get_executor()),
          acceptor(control), signals(control, SIGINT, SIGTERM), deadline(control), acceptRetry(control),
          lastConnection(control) {}

    void accept() {
        acceptor.async_accept(pool.nextWorker(), [this](boost::system::error_code ec, tcp::socket socket) {
            if (!acceptor.is_open() || ec == asio::error::operation_aborted) return;
            if (ec == asio::error::no_descriptors || ec.value() == ENFILE) {
                // Out of descriptors after all (something else took them):
                // an unfinished request makes room, and the retry comes soon.
                if (context.pending.evictOldest()) context.metrics.evictedForDescriptors++;
            }
            if (ec) return retryAcceptLater(ec);
            acceptDelay = {};
            admit(std::move(socket));
            accept();
        });
    }

    void retryAcceptLater(boost::system::error_code ec) {
        acceptDelay = acceptDelay.count() == 0 ? kFirstAcceptRetry : std::min(acceptDelay * 2, kLastAcceptRetry);
        if (acceptLog.allow(Clock::now()))
            LogLine(LogLevel::Warn, "accept_failed")
                .kv("error", ec.message())
                .kv("retry_ms", acceptDelay.count())
                .kv("failures_not_logged", acceptLog.takeHeld());
        acceptRetry.expires_after(acceptDelay);
        acceptRetry.async_wait([this](boost::system::error_code waited) {
            if (!waited && !context.stopping) accept();
        });
    }

    void admit(tcp::socket socket) {
        boost::system::error_code ec;
        const tcp::endpoint remote = socket.remote_endpoint(ec);
        if (ec) return;  // gone already
        const std::string address = remote.address().to_string();
        if (!makeRoomFor(address)) {
            socket.close(ec);
            return;
        }
        std::unique_ptr<ConnectionLimits::Slot> slot = context.limits.admit(address);
        if (!slot) {
            if (refusalLog.allow(Clock::now()))
                LogLine(LogLevel::Warn, "connection_refused")
                    .kv("remote", address)
                    .kv("open", context.limits.open())
                    .kv("refusals_not_logged", refusalLog.takeHeld());
            socket.close(ec);
            return;
        }
        // Match messages are a few bytes each: waiting to coalesce them
        // (Nagle) against the peer's delayed acknowledgement would hold every
        // one for tens of milliseconds.
        socket.set_option(tcp::no_delay(true), ec);
        startHttpSession(context, std::move(socket), std::move(slot));
    }

    // Close to the descriptor limit, every newcomer takes the place of the
    // oldest connection that has not finished its HTTP request (a flood of
    // silent connections then holds its number, never more, and whoever
    // speaks gets in); past the limit with none of those, it is refused.
    bool makeRoomFor(const std::string& address) {
        if (!descriptors) return true;
        const std::size_t connections = context.limits.open() + 1;
        if (!descriptors->inReserve(connections)) return true;
        const bool evicted = context.pending.evictOldest();
        if (evicted) context.metrics.evictedForDescriptors++;
        const bool refused = !evicted && descriptors->exhausted(connections);
        if (refused) context.metrics.refusedForDescriptors++;
        if (descriptorLog.allow(Clock::now()))
            LogLine(LogLevel::Warn, "descriptors_short")
                .kv("remote", address)
                .kv("open", connections - 1)
                .kv("usable", descriptors->usable())
                .kv("made_room", evicted ? 1 : 0)
                .kv("refused", refused ? 1 : 0)
                .kv("lines_not_logged", descriptorLog.takeHeld());
        return !refused;
    }

    // The acceptor, timers and signals live on the control context, which
    // runs no room and no connection: accepting never waits behind them.
    void stop() {
        if (context.stopping.exchange(true)) return;
        LogLine(LogLevel::Info, "shutting_down").kv("grace_ms", options.shutdownGraceMs);
        asio::post(control, [this] {
            boost::system::error_code ignored;
            acceptor.close(ignored);
            signals.cancel(ignored);
            acceptRetry.cancel();
            context.strands.stopSweeps();
            context.social.stopSweeps();
            if (context.directory) context.directory->stop();
            context.sessions.disconnectAll("server shutting down");
            // Whoever has not closed by then is cut off.
            deadline.expires_after(std::chrono::milliseconds(options.shutdownGraceMs));
            deadline.async_wait([this](boost::system::error_code ec) {
                if (!ec) pool.stop();
            });
            waitForLastConnection();
        });
    }

    // Ends the grace period, and the server, once every connection is gone. Counted by
    // sockets, not room clients: a plain HTTP request left half-sent holds
    // its socket open too, and only the deadline may cut it off.
    void waitForLastConnection() {
        if (context.limits.open() == 0) {
            deadline.cancel();
            pool.stop();
            return;
        }
        lastConnection.expires_after(std::chrono::milliseconds(20));
        lastConnection.async_wait([this](boost::system::error_code ec) {
            if (!ec) waitForLastConnection();
        });
    }

    ServerOptions options;
    IoPool pool;
    ServerContext context;
    Executor control;
    tcp::acceptor acceptor;
    asio::signal_set signals;
    asio::steady_timer deadline;
    asio::steady_timer acceptRetry;
    asio::steady_timer lastConnection;
    std::chrono::milliseconds acceptDelay{0};
    LogThrottle acceptLog;
    LogThrottle refusalLog;
    LogThrottle descriptorLog;
    std::optional<DescriptorBudget> descriptors;  // set once listening, with what is open at rest
};

Server::Server(ServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {
    setLogLevel(impl_->options.logLevel);
}

Server::~Server() = default;

std::uint16_t Server::listen() {
    Impl& s = *impl_;
    raiseLimit(s.context.metrics);
    boost::system::error_code ec;
    const auto address = asio::ip::make_address(s.options.host, ec);
    if (ec) throw std::runtime_error("bad host address \"" + s.options.host + "\": " + ec.message());
    const tcp::endpoint endpoint(address, s.options.port);
    s.acceptor.open(endpoint.protocol(), ec);
    if (!ec) s.acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) s.acceptor.bind(endpoint, ec);
    if (!ec) s.acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec)
        throw std::runtime_error("cannot listen on " + s.options.host + ":" + std::to_string(s.options.port) + ": " +
                                 ec.message());
    const std::uint16_t port = s.acceptor.local_endpoint().port();
    const long long atRest = descriptorsInUse();
    if (atRest >= 0) {
        s.descriptors.emplace(static_cast<std::size_t>(atRest));
        if (s.options.maxConnections > s.descriptors->usable())
            LogLine(LogLevel::Warn, "descriptors_below_max_connections")
                .kv("usable", s.descriptors->usable())
                .kv("max_connections", s.options.maxConnections);
    }
    LogLine(LogLevel::Info, "listening")
        .kv("host", s.options.host)
        .kv("port", port)
        .kv("threads", s.options.threads)
        .kv("room_strands", s.context.strands.count())
        .kv("max_rooms", s.options.maxRooms);
    if (s.options.redis)
        LogLine(LogLevel::Info, "several_processes")
            .kv("redis", s.options.redis->url())
            .kv("process", s.options.processId)
            .kv("url", s.options.publicUrl)
            .kv("renew_ms", s.options.directoryRenewMs);
    if (s.context.files) LogLine(LogLevel::Info, "serving_files").kv("root", s.context.files->root().string());
    return port;
}

void Server::run() {
    Impl& s = *impl_;
    s.signals.async_wait([this](boost::system::error_code ec, int signal) {
        if (ec) return;
        LogLine(LogLevel::Info, "signal").kv("signal", signal);
        stop();
    });
    s.accept();
    if (s.context.redis) {
        s.context.redis->start();
        s.context.directory->start();
    }
    s.context.strands.startSweeps(kSweepEvery);
    s.context.social.startSweeps();
    s.pool.run();
    LogLine(LogLevel::Info, "stopped");
}

void Server::stop() { impl_->stop(); }

}  // namespace parvanta::server
