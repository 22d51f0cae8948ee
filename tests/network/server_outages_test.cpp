// Outages one client could cause on its own: descriptors held without end,
// connections that never say hello, a half-sent request at shutdown. Each
// case runs the real server and holds real sockets against it.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "network/support/server_process.h"
#include "network/support/ws_client.h"

namespace parvanta::testing {
namespace {

// A plain TCP connection to the server, closed with the object; it sends
// only what the test writes. `from`: a loopback address of 127.0.0.0/8 to
// come from (0: the kernel's choice, 127.0.0.1).
class RawConnection {
public:
    explicit RawConnection(std::uint16_t port, std::uint32_t from = 0) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        if (from != 0) {
            address.sin_addr.s_addr = htonl(from);
            if (fd_ < 0 || bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
                throw std::runtime_error("cannot bind a loopback source address");
        }
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ < 0 || connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("cannot connect to port " + std::to_string(port));
    }
    ~RawConnection() { close(fd_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    void write(const std::string& bytes) { ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size())); }

private:
    int fd_;
};

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::size_t countOf(const std::string& text, const std::string& needle) {
    std::size_t count = 0;
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
    return count;
}

// CPU seconds (user and system) the process has used so far.
double cpuSeconds(pid_t pid) {
    std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));  // after the command name, which may hold spaces
    std::string skip;
    for (int i = 3; i < 14; ++i) fields >> skip;  // state .. cmajflt
    long long user = 0, system = 0;
    fields >> user >> system;
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// /metrics answered, polled until `line` shows: slots free a moment after a
// socket closes, and the scrape itself needs a slot.
bool metricsShowWithin(std::uint16_t port, const std::string& line, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string last;
    while (std::chrono::steady_clock::now() < deadline) {
        try {
            last = httpGet(port, "/metrics").body;
            if (last.find(line) != std::string::npos) return true;
        } catch (const std::exception&) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "no \"" << line << "\" in /metrics:\n" << last;
    return false;
}

TEST(ServerHello, ConnectionWithoutHelloIsClosedAfterTheDeadlineAndGreetedOneStays) {
    ServerProcess server({"--hello-timeout-ms", "400"});
    WsClient silent, greeted;
    silent.connect(server.port());
    greeted.connect(server.port());
    greeted.greet("u1", "Ana");
    EXPECT_TRUE(silent.closedWithin(3s)) << "keep-alive pings alone must not hold a connection open";
    EXPECT_FALSE(greeted.closedWithin(800ms));
    EXPECT_TRUE(metricsShowWithin(server.port(), "parvanta_hello_timeouts_total 1\n", 3s));
}

TEST(ServerHello, OperationsBeforeHelloAreStrikes) {
    ServerProcess server;  // the default hello deadline is seconds away
    WsClient c;
    c.connect(server.port());
    for (int i = 0; i < 5; ++i) c.send(wire::JoinLobby{"x"});
    const auto error = c.waitFor<wire::Error>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, "say hello first");
    EXPECT_TRUE(c.closedWithin(2s)) << "five strikes close the connection";
    EXPECT_TRUE(metricsShowWithin(server.port(), "parvanta_refused_frames_total{reason=\"before_hello\"} 5\n", 3s));
}

// Each cap refuses the connection over it, and only that one; the refusal is
// counted under the cap's name.
TEST(ServerConnectionCaps, ConnectionOverACapIsRefusedAndCounted) {
    const struct {
        const char* flag;
        const char* cap;
    } cases[] = {{"--max-connections", "max_connections"}, {"--max-connections-per-address", "per_address"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        ServerProcess server({c.flag, "3"});
        std::vector<std::unique_ptr<WsClient>> held;
        for (int i = 0; i < 3; ++i) {
            held.push_back(std::make_unique<WsClient>());
            held.back()->connect(server.port());
            held.back()->greet("u" + std::to_string(i), "N" + std::to_string(i));
        }
        WsClient over;
        EXPECT_ANY_THROW(over.connect(server.port()));
        for (auto& h : held) EXPECT_TRUE(h->isOpen());
        held.pop_back();  // frees a slot for the scrape, which may be refused too until it is free
        EXPECT_TRUE(metricHoldsWithin(server.port(), std::string("parvanta_connections_refused_total{cap=\"") + c.cap + "\"}",
                                      [](long long refused) { return refused >= 1; }));
    }
}

// The stream itself fails a connection whose text is not UTF-8 (1007): the
// server counts it as the malformed frame it was, not as a vanished client.
TEST(ServerFrames, TextThatIsNotUtf8ClosesTheConnectionAndCountsAsMalformed) {
    ServerProcess server;
    auto c = greetedClient(server.port(), "u1", "Ana");
    c->sendText("{\"op\":\"ping\",\"t\":\"\xC3\x28\"}");
    EXPECT_TRUE(c->closedWithin(3s));
    EXPECT_TRUE(metricHoldsWithin(server.port(), "parvanta_refused_frames_total{reason=\"malformed\"}",
                                  [](long long refused) { return refused == 1; }));
    EXPECT_TRUE(metricHoldsWithin(server.port(), "parvanta_closes_total{kind=\"bad_frame_1002_1007\"}",
                                  [](long long closes) { return closes == 1; }));
}

// A request left half-sent gives its connection slot back at the HTTP
// deadline, so one client cannot keep an address's slots with them.
TEST(ServerConnectionCaps, AHalfSentRequestGivesItsSlotBackAtTheHttpDeadline) {
    ServerProcess server({"--http-timeout-ms", "300", "--max-connections-per-address", "1"});
    RawConnection half(server.port());
    half.write("GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n");  // never ends
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    bool connected = false;
    while (!connected && std::chrono::steady_clock::now() < deadline) {
        try {
            WsClient c;
            c.connect(server.port());
            connected = true;
        } catch (const std::exception&) {
            std::this_thread::sleep_for(50ms);  // refused while the half request holds the slot
        }
    }
    EXPECT_TRUE(connected) << "the half-sent request kept the address's only slot";
}

TEST(ServerShutdown, HalfSentHttpRequestDoesNotOutlastTheGraceDeadline) {
    ServerProcess server;  // no WebSocket client: nothing else holds the shutdown open
    RawConnection halfRequest(server.port());
    halfRequest.write("GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n");  // no blank line: the request never ends
    std::this_thread::sleep_for(100ms);
    // The grace deadline is 3 s; a second more covers a slow machine, far
    // short of the 30 s the request's own read timeout would take.
    EXPECT_EQ(server.stop(4000), 0) << "the server was killed: its shutdown outlived the grace deadline";
}

// With every descriptor taken the accept loop cannot make progress; it must
// wait rather than spin, say so in a line or two, and recover once
// descriptors come back.
TEST(ServerAccept, ExhaustedDescriptorsDoNotSpinAndServiceComesBack) {
    ServerProcess server;
    // A few descriptors beyond what the server holds at rest (its threads
    // hold some each), fewer than the connections below.
    std::size_t held = 0;
    for ([[maybe_unused]] const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(server.pid()) + "/fd")) ++held;
    const rlim_t cap = static_cast<rlim_t>(held + 16);
    rlimit low{cap, cap};
    ASSERT_EQ(prlimit(server.pid(), RLIMIT_NOFILE, &low, nullptr), 0);
    std::vector<std::unique_ptr<RawConnection>> connections;
    for (int i = 0; i < 48; ++i) connections.push_back(std::make_unique<RawConnection>(server.port()));
    std::this_thread::sleep_for(300ms);  // the server takes what it can and starts failing

    const double before = cpuSeconds(server.pid());
    std::this_thread::sleep_for(1s);
    const double used = cpuSeconds(server.pid()) - before;
    EXPECT_LT(used, 0.2) << "the accept loop spins";
    EXPECT_LE(countOf(readFile(server.logPath()), "event=accept_failed"), 2u);

    connections.clear();
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    int status = 0;
    while (status != 200 && std::chrono::steady_clock::now() < deadline) {
        try {
            status = httpGet(server.port(), "/healthz").status;
        } catch (const std::exception&) {
            std::this_thread::sleep_for(50ms);
        }
    }
    EXPECT_EQ(status, 200) << "accepting did not resume once descriptors were free";
}

// Idle TCP connections from several addresses, each under its cap, take
// every descriptor the server has. The limit it started with is raised to
// the hard one; past it, each newcomer takes the place of the oldest silent
// connection, so /healthz and a fresh client are served at once, not when
// the HTTP deadline (here a minute away) frees a descriptor.
TEST(ServerDescriptors, SilentConnectionsMakeRoomForHealthChecksAndFreshClients) {
    // Two threads: what the server holds at rest grows with them.
    ServerProcess server({"--http-timeout-ms", "60000", "--threads", "2"}, DescriptorLimits{64, 160});
    EXPECT_NE(readFile(server.logPath()).find("event=descriptor_limit soft=160 hard=160 was=64"), std::string::npos)
        << readFile(server.logPath());
    std::vector<std::unique_ptr<RawConnection>> silent;
    for (std::uint32_t source = 0; source < 4; ++source)
        for (int i = 0; i < 50; ++i) silent.push_back(std::make_unique<RawConnection>(server.port(), 0x7F000002 + source));
    std::this_thread::sleep_for(300ms);  // the server has taken them all

    for (int probe = 0; probe < 5; ++probe) {
        SCOPED_TRACE(probe);
        int health = 0;
        ASSERT_NO_THROW(health = httpGet(server.port(), "/healthz").status) << "a fresh client would wait as long";
        EXPECT_EQ(health, 200);
        auto fresh = greetedClient(server.port(), "u" + std::to_string(probe), "N" + std::to_string(probe));
        fresh->send(wire::Ping{7});
        EXPECT_TRUE(fresh->waitFor<wire::Pong>(2s));
    }
    EXPECT_TRUE(metricHoldsWithin(server.port(), "parvanta_connections_evicted_total",
                                  [](long long evicted) { return evicted >= 10; }));
    EXPECT_TRUE(metricHoldsWithin(server.port(), "parvanta_open_descriptors",
                                  [](long long open) { return open < 160; }));
}

}  // namespace
}  // namespace parvanta::testing
