/*
 * Keeps a redis-server child on a loopback port for the lifetime of an object. The binary is
 * looked up on PATH and launched with fork and exec, and start() returns only after a PING has
 * been answered. The port is picked once, in the constructor, and used again by restart(), so
 * clients keep a valid address. A process id above zero means there is a child to end and reap,
 * which stop() does before setting it back to -1.
 */
#include "network/support/redis_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace parvanta::testing {
namespace {

// Folders are tried from left to right, so the first one holding an executable wins. An empty
// result means not found, which missing() turns into its message.
std::string redisBinary() {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::string candidate = folder + "/redis-server";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

}  // namespace

std::uint16_t freeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    // The order matters: getsockname runs only after a successful bind, and then replaces port 0
    // in the address with the one the kernel chose.
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0) close(fd);
        throw std::runtime_error("no free loopback port");
    }
    close(fd);
    return ntohs(address.sin_port);
}

std::string RedisServer::missing() {
    return redisBinary().empty() ? "redis-server is not installed (scripts/setup.sh installs it)" : "";
}

// The port has to be set in the initializer list because start() already reads it.
RedisServer::RedisServer() : port_(freeLoopbackPort()) { start(); }

RedisServer::~RedisServer() { stop(); }

void RedisServer::start() {
    const std::string binary = redisBinary();
    if (binary.empty()) throw std::runtime_error(missing());
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
        }
        const std::string port = std::to_string(port_);
        // The path appears twice because the second one is the program's own argv[0]. The list is
        // variadic, so its end must be a null of pointer type.
        execl(binary.c_str(), binary.c_str(), "--port", port.c_str(), "--bind", "127.0.0.1", "--save", "",
              "--appendonly", "no", static_cast<char*>(nullptr));
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!answersPing()) {
        if (std::chrono::steady_clock::now() > deadline) {
            // When start() runs inside the constructor, a throw means the destructor never runs,
            // so the child has to be ended here.
            stop();
            throw std::runtime_error("redis-server did not answer on port " + std::to_string(port_));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool RedisServer::answersPing() const {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    const sockaddr_in address = loopback(port_);
    bool pong = false;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        const char ping[] = "PING\r\n";
        char answer[16] = {};
        // The terminating zero is not sent: the array has 7 bytes, of which 6 go out.
        if (write(fd, ping, sizeof ping - 1) == static_cast<ssize_t>(sizeof ping - 1))
            pong = read(fd, answer, sizeof answer - 1) > 0 && std::string(answer).rfind("+PONG", 0) == 0;
    }
    close(fd);
    return pong;
}

void RedisServer::stop() {
    // Makes a repeated stop harmless, such as the destructor's after a test has stopped the server
    // itself.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (waitpid(pid_, &status, WNOHANG) != pid_) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
}

void RedisServer::restart() {
    // The old process must be gone first, since the new one listens on the same port.
    stop();
    start();
}

}  // namespace parvanta::testing
