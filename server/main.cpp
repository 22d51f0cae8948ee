// parvanta-server: the realtime room service and the social services (docs/protocol.md).
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "log.h"
#include "options.h"
#include "server.h"

int main(int argc, char** argv) {
    using namespace parvanta::server;
    std::string error;
    const std::optional<ServerOptions> options = parseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        const bool help = error == usage();
        std::fputs(error.c_str(), help ? stdout : stderr);
        return help ? 0 : 2;
    }
    try {
        Server server(*options);
        const std::uint16_t port = server.listen();
        // Tests and scripts read the chosen port from this line.
        std::printf("listening port=%u\n", static_cast<unsigned>(port));
        std::fflush(stdout);
        server.run();
    } catch (const std::exception& e) {
        LogLine(LogLevel::Error, "fatal").kv("error", e.what());
        return 1;
    }
    return 0;
}
