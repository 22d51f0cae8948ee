// The WebSocket upgrade over real sockets: only on the realtime path, and
// from a browser only on the server's own page or an allowed origin.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "network/support/server_process.h"
#include "network/support/ws_client.h"
#include "options.h"
#include "upgrade_check.h"

namespace parvanta::testing {
namespace {

using server::normalizeOrigin;

// Reads the whole file through stream-buffer iterators, which skip nothing, so spaces and newlines
// survive for searches that end in a line break. A path that can't be opened gives an empty
// string, not an exception; the searches for expected lines then fail.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One row of a table: what is asked for, from which origin, and the HTTP status expected. A 101
// also makes expectStatuses open a real session.
struct UpgradeCase {
    std::string target;
    std::string origin;  // empty: none
    int status;
};

// Asks for the bare status first, then, for rows expecting 101, connects again as a full client
// and greets. A refused row is asked for just once here, which is what lets a caller compare the
// refusal counters with its number of rows.
void expectStatuses(const ServerProcess& server, const std::vector<UpgradeCase>& cases) {
    for (const UpgradeCase& c : cases) {
        SCOPED_TRACE(c.target + " from " + (c.origin.empty() ? "no origin" : c.origin));
        EXPECT_EQ(upgradeStatus(server.port(), c.target, c.origin), c.status);
        if (c.status == 101) {
            WsClient client;
            EXPECT_NO_THROW(client.connect(server.port(), c.target, c.origin));
            EXPECT_NO_THROW(client.greet("u", "Ana")) << "an upgraded socket speaks the protocol";
        }
    }
}

TEST(ServerUpgrade, OnlyTheRealtimePathFromNoOriginOrTheServersOwnPage) {
    ServerProcess server;
    // The port is known only once the server runs, so its own origin is built here and not written
    // into the table as a constant.
    const std::string self = "http://127.0.0.1:" + std::to_string(server.port());
    // A query is not part of the path, but a trailing slash is: /ws?v=1 passes and /ws/ does not.
    // The same host on port 1 is a foreign origin, while scheme case and a closing slash make no
    // difference.
    expectStatuses(server, {
                               {"/ws", "", 101},
                               {"/ws?v=1", "", 101},
                               {"/ws", self, 101},
                               {"/ws", "HTTP://127.0.0.1:" + std::to_string(server.port()) + "/", 101},
                               {"/", "", 404},
                               {"/other", "", 404},
                               {"/ws/", "", 404},
                               {"/wsx", self, 404},
                               {"/ws", "http://evil.example", 403},
                               // The page over TLS, terminated by a proxy that passes the Host on.
                               {"/ws", "https://127.0.0.1:" + std::to_string(server.port()), 101},
                               {"/ws", "http://127.0.0.1:1", 403},
                               {"/ws", "null", 403},
                               {"/ws", "http://x y\"", 403},
                           });
    // Read after the table has run: its four 404 rows and four 403 rows give the two counts. The
    // newline in the searched text pins the number, as 4 would otherwise match 40 too.
    const std::string metrics = httpGet(server.port(), "/metrics").body;
    EXPECT_NE(metrics.find("parvanta_upgrades_refused_total{reason=\"path\"} 4\n"), std::string::npos) << metrics;
    EXPECT_NE(metrics.find("parvanta_upgrades_refused_total{reason=\"origin\"} 4\n"), std::string::npos) << metrics;

    // A foreign origin is a warning naming it, escaped, and who sent it; a
    // wrong path is too common to log at the default level.
    const std::string log = readFile(server.logPath());
    EXPECT_NE(log.find("event=upgrade_refused reason=origin remote=127.0.0.1 target=/ws origin=http://evil.example\n"),
              std::string::npos)
        << log;
    // A value with a space or a quote is logged in quotes with the inner quote escaped, so it
    // can't be taken for further fields; the plain origin above stays unquoted.
    EXPECT_NE(log.find("origin=\"http://x y\\\"\"\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("reason=path"), std::string::npos) << log;
}

// With a list, those origins are taken as well as the server's own page: an
// operator naming where the game is embedded still serves it itself.
TEST(ServerUpgrade, AllowedOriginsAddToTheServersOwnPage) {
    // The second origin is given in mixed case with a closing slash, yet a request from the
    // lower-case form must match, so configured origins are normalized as well. The scheme counts,
    // and a host that merely begins with an allowed one is refused.
    ServerProcess server({"--allowed-origin", "https://play.example.com", "--allowed-origin", "http://LAN.example:8000/"});
    expectStatuses(server, {
                               {"/ws", "https://play.example.com", 101},
                               {"/ws", "https://play.example.com:443", 101},
                               {"/ws", "http://lan.example:8000", 101},
                               {"/ws", "http://127.0.0.1:" + std::to_string(server.port()), 101},
                               {"/ws", "", 101},
                               {"/ws", "http://play.example.com", 403},
                               {"/ws", "https://play.example.com.evil.example", 403},
                               {"/ws", "https://other.example", 403},
                               {"/", "https://play.example.com", 404},
                           });
}

TEST(ServerUpgrade, OriginsAreReadOrRefusedWhole) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"https://play.example.com", "https://play.example.com"},
        {"HTTPS://Play.Example.com/", "https://play.example.com"},
        {"https://play.example.com:443", "https://play.example.com"},
        {"http://play.example.com:80", "http://play.example.com"},
        {"http://play.example.com:8080", "http://play.example.com:8080"},
        {"http://[::1]:8080", "http://[::1]:8080"},
        {"play.example.com", std::nullopt},
        {"ws://play.example.com", std::nullopt},
        {"https://play.example.com/game", std::nullopt},
        {"https://user@play.example.com", std::nullopt},
        {"https://", std::nullopt},
        {"https://:443", std::nullopt},
        {"null", std::nullopt},
    };
    // A default port is dropped for its own scheme (443 for https, 80 for http) and 8080 is kept.
    // Text with a path, a user or no host gives nullopt, not a trimmed origin.
    for (const auto& [text, normal] : cases) EXPECT_EQ(normalizeOrigin(text), normal) << text;

    std::string error;
    EXPECT_FALSE(server::parseOptions({"--allowed-origin", "play.example.com"}, error));
    EXPECT_NE(error.find("bad value \"play.example.com\" for --allowed-origin"), std::string::npos) << error;
    // Repeating the option appends, in the order given, and the values are stored already
    // normalized: the closing slash of the first is gone.
    const auto options = server::parseOptions({"--allowed-origin", "https://a.example/", "--allowed-origin", "http://b.example"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->allowedOrigins, (std::vector<std::string>{"https://a.example", "http://b.example"}));
}

}  // namespace
}  // namespace parvanta::testing
