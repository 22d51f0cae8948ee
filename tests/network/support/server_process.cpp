/*
 * Launches the server binary as a child and learns from its standard output which port it got.
 * Both constructors put the binary in front of the flags and hand over to start(), which builds
 * the command line, forks, redirects the child's output and reads a pipe until the port line is
 * complete. Standard error goes to a log file whose unique name also serves to name the data
 * folder. A test may call stop() itself to see the exit status; the destructor then only has the
 * files left to remove.
 */
#include "network/support/server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace parvanta::testing {

std::string ServerProcess::defaultBinary() {
    if (const char* fromEnv = std::getenv("PARVANTA_SERVER")) return fromEnv;
#ifdef PARVANTA_SERVER_BINARY
    return PARVANTA_SERVER_BINARY;
#else
    return "parvanta-server";
#endif
}

ServerProcess::ServerProcess(std::vector<std::string> extraArgs, std::string binary) {
    extraArgs.insert(extraArgs.begin(), std::move(binary));
    start(std::move(extraArgs), nullptr);
}

ServerProcess::ServerProcess(std::vector<std::string> extraArgs, DescriptorLimits limits) {
    extraArgs.insert(extraArgs.begin(), defaultBinary());
    // Passing the address of the parameter is fine because start() uses it only until it returns.
    start(std::move(extraArgs), &limits);
}

// `binaryAndFlags`: the binary, then the flags that follow the address.
void ServerProcess::start(std::vector<std::string> binaryAndFlags, const DescriptorLimits* limits) {
    const std::string binary = binaryAndFlags.front();
    std::vector<std::string> args = {binary, "--host", "127.0.0.1", "--port", "0"};
    args.insert(args.end(), binaryAndFlags.begin() + 1, binaryAndFlags.end());
    const char* tmp = std::getenv("TMPDIR");
    logPath_ = std::string(tmp ? tmp : "/tmp") + "/parvanta-server-test-" + std::to_string(getpid()) + "-" +
               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".log";
    // Each server its own database, unless the test names one: tests run side by side.
    if (std::find(args.begin(), args.end(), "--data-dir") == args.end()) {
        // Drops the four characters of ".log", so "x.log" leads to "x.data". When the test names
        // its own folder this member stays empty, and the destructor leaves that folder alone.
        dataDir_ = logPath_.substr(0, logPath_.size() - 4) + ".data";
        args.insert(args.end(), {"--data-dir", dataDir_});
    }

    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        const int log = open(logPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) dup2(log, STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        if (limits) {
            const rlimit wanted{static_cast<rlim_t>(limits->soft), static_cast<rlim_t>(limits->hard)};
            // Set in the child, so the test process keeps its own limit. If the limit is refused
            // the server is not started at all, and the child ends with 126.
            if (setrlimit(RLIMIT_NOFILE, &wanted) != 0) _exit(126);
        }
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent must give up its copy of the write end, or read() would not report end of file
    // when the child dies before printing its port.
    close(out[1]);

    // Read stdout until the port line, for at most ten seconds.
    std::string seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const std::string marker = "listening port=";
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        // Waiting in steps of 100 ms lets the loop look at the deadline even when the server
        // prints nothing.
        if (poll(&p, 1, 100) <= 0) continue;
        char chunk[256];
        const ssize_t n = read(out[0], chunk, sizeof chunk);
        if (n <= 0) break;
        seen.append(chunk, static_cast<std::size_t>(n));
        const auto at = seen.find(marker);
        // The newline is required because a read may end inside the number: "listening port=41"
        // followed by "234\n" must give 41234, not 41.
        if (at != std::string::npos && seen.find('\n', at) != std::string::npos) {
            port_ = static_cast<std::uint16_t>(std::stoi(seen.substr(at + marker.size())));
            break;
        }
    }
    close(out[0]);  // the server writes nothing more there that matters
    if (port_ == 0) {
        // No grace period: SIGKILL follows at once unless the child has already ended. The
        // destructor does not run after a throwing constructor, so the log named in the message
        // stays on disk.
        stop(0);
        throw std::runtime_error("parvanta-server (" + binary + ") did not report its port; log: " + logPath_);
    }
}

ServerProcess::~ServerProcess() {
    if (pid_ > 0) stop();
    // Keeps the data folder as well as the log.
    if (std::getenv("PARVANTA_KEEP_SERVER_LOG")) return;
    unlink(logPath_.c_str());
    if (!dataDir_.empty()) std::filesystem::remove_all(dataDir_);
}

int ServerProcess::stop(int graceMs) {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
    for (;;) {
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) break;
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            pid_ = -1;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
    // Only a normal exit has a status: exit code 3 gives 3, while death by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace parvanta::testing
