/*
 * Runs one redis-server child process for a test: it picks a port, forks and executes the server
 * with a temporary folder, polls it with PING until it answers, and ends it with signals. The
 * constructor chooses folder and port once, so stop() followed by start() comes back at the same
 * address. The process id is the state the control methods share: above zero while a child is
 * held, -1 otherwise, and they check it before they act. Listing keys goes through the redis-cli
 * command instead of a connection made here.
 */
#include "network/support/redis_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

namespace parvanta::testing {

// Binding to port 0 makes the kernel pick an unused port, and getsockname reads the choice back.
// The socket is closed before returning, so the number is a finding of that moment and not a
// reservation.
std::uint16_t freeLoopbackPort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (s >= 0) close(s);
        throw std::runtime_error("no free loopback port");
    }
    close(s);
    return ntohs(address.sin_port);
}

namespace {

// Redis answers "+PONG" once it serves.
bool answersPing(std::uint16_t port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = false;
    timeval wait{1, 0};
    // A stopped process can still have connections completed for it by the kernel, so without this
    // one second limit the read below could block for ever.
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && write(s, "PING\r\n", 6) == 6) {
        char answer[16] = {};
        // One byte stays zero so that the buffer is a valid C string. rfind with position 0 tests
        // the beginning only: "+PONG\r\n" passes, an error reply starting with "-" does not.
        ok = read(s, answer, sizeof answer - 1) > 0 && std::string(answer).rfind("+PONG", 0) == 0;
    }
    close(s);
    return ok;
}

}  // namespace

std::string RedisProcess::binary() {
    // Taken as given, with no check that it can be executed. Set but empty, it makes
    // redisMissing() report the server as missing.
    if (const char* fromEnv = std::getenv("PARVANTA_REDIS_SERVER")) return fromEnv;
    for (const char* candidate : {"/usr/bin/redis-server", "/usr/local/bin/redis-server"})
        if (access(candidate, X_OK) == 0) return candidate;
    return {};
}

std::optional<std::string> RedisProcess::redisMissing() {
    if (binary().empty()) return "redis-server is not installed (scripts/setup.sh installs it)";
    return std::nullopt;
}

RedisProcess::RedisProcess() {
    const char* tmp = std::getenv("TMPDIR");
    // The process id separates test programs running side by side, the clock count separates
    // objects within one program.
    dir_ = std::string(tmp ? tmp : "/tmp") + "/parvanta-redis-test-" + std::to_string(getpid()) + "-" +
           std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    std::filesystem::create_directories(dir_);
    port_ = freeLoopbackPort();
    start();
}

RedisProcess::~RedisProcess() {
    stop();
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

void RedisProcess::start() {
    // A second call must not overwrite the id of a child that is still held, or nothing could end
    // that child.
    if (pid_ > 0) return;
    std::vector<std::string> args = {binary(), "--port", std::to_string(port_), "--bind", "127.0.0.1",
                                     "--save", "", "--appendonly", "no", "--dir", dir_, "--logfile", dir_ + "/redis.log"};
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // _exit skips the exit handlers and stdio buffers copied from the test process, which must
        // run or be flushed only there.
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (answersPing(port_)) return;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    stop();
    throw std::runtime_error("redis-server did not answer on port " + std::to_string(port_) + "; log in " + dir_);
}

void RedisProcess::stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGCONT);  // a frozen one must be able to end
    kill(pid_, SIGTERM);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (waitpid(pid_, &status, WNOHANG) != pid_) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
}

std::string RedisProcess::keys(const std::string& pattern) const {
    // SCAN promises no order, so the sort gives tests a stable text to compare.
    const std::string command =
        "redis-cli -p " + std::to_string(port_) + " --scan --pattern '" + pattern + "' 2>/dev/null | sort";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run redis-cli");
    std::string out;
    char chunk[512];
    while (const std::size_t n = fread(chunk, 1, sizeof chunk, pipe)) out.append(chunk, n);
    pclose(pipe);
    return out;
}

void RedisProcess::freeze() {
    // SIGSTOP cannot be caught or ignored. The process id is kept, so running() stays true while
    // the server is frozen.
    if (pid_ > 0) kill(pid_, SIGSTOP);
}

void RedisProcess::thaw() {
    if (pid_ > 0) kill(pid_, SIGCONT);
}

}  // namespace parvanta::testing
