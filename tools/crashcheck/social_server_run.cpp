/*
 * Runs a server binary as a child process and finds out where it listens. The constructor forks,
 * then reads the child's standard output through a pipe until the line with the port is complete,
 * and closes the pipe. From then on pid_ above 0 means a child still to be reaped; kill and stop
 * both wait for it and reset pid_, and the destructor falls back on kill. httpBody needs only the
 * port.
 */
#include "social_server_run.h"

#include <utility>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace parvanta::crashcheck {

namespace beast = boost::beast;
namespace http = beast::http;
using tcp = boost::asio::ip::tcp;

SocialServerRun::SocialServerRun(const std::string& binary, std::vector<std::string> flags) {
    // Port 0 lets the system pick a free port, which is why the real one has to be read from the
    // output.
    std::vector<std::string> args = {binary, "--host", "127.0.0.1", "--port", "0", "--threads", "2"};
    args.insert(args.end(), flags.begin(), flags.end());
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        // execv needs a null-terminated array of pointers; they point into `args`, which must stay
        // unchanged until the call.
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // Without this the parent would hold the pipe open itself and not see the end of output when
    // the child dies early.
    close(out[1]);
    std::string seen;
    const std::string marker = "listening port=";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        // Waits in slices of 100 ms, so the deadline is looked at again even when the child stays
        // silent.
        if (poll(&p, 1, 100) <= 0) continue;
        char chunk[256];
        const ssize_t n = read(out[0], chunk, sizeof chunk);
        if (n <= 0) break;
        seen.append(chunk, static_cast<std::size_t>(n));
        const auto at = seen.find(marker);
        // The newline shows that the number is whole: a chunk ending in "port=41" could still go
        // on with "234".
        if (at != std::string::npos && seen.find('\n', at) != std::string::npos) {
            port_ = static_cast<std::uint16_t>(std::stoi(seen.substr(at + marker.size())));
            break;
        }
    }
    close(out[0]);
    // No port was read in time, so a child that did start is not left running.
    if (port_ == 0) kill();
}

SocialServerRun::~SocialServerRun() { kill(); }

// Can be called again: pid_ is -1 afterwards. The guard matters, as a signal sent to pid -1 goes
// to every process the caller may signal.
void SocialServerRun::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

// Waits without a time limit for the server to end after SIGTERM.
void SocialServerRun::stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

std::optional<std::string> httpBody(std::uint16_t port, const std::string& target, const std::string& authorization) {
    boost::asio::io_context io;
    beast::tcp_stream stream(io);
    beast::error_code ec;
    stream.connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port), ec);
    if (ec) return std::nullopt;
    http::request<http::empty_body> request(http::verb::get, target, 11);
    request.set(http::field::host, "127.0.0.1");
    request.set(http::field::authorization, authorization);
    stream.expires_after(std::chrono::seconds(5));
    http::write(stream, request, ec);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    // A failed write skips the read; its error then gives the empty result below.
    if (!ec) http::read(stream, buffer, response, ec);
    if (ec || response.result() != http::status::ok) return std::nullopt;
    return response.body();
}

}  // namespace parvanta::crashcheck
