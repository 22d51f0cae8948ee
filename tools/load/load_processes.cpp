/*
 * Runs the parent's side of a load run: it forks the workers, each on a pair of pipes, and steers
 * them with lines of text. When all have said "ready", a traffic run sends "go" with the window's
 * begin and end and reads the server's figures around it, while an idle run only reads its memory.
 * "stop" then asks for the results. readChildren() reads the pipes and hands whole lines to
 * onChildLine(), which sets the flags in Child that the waiting conditions test.
 */
#include "load_processes.h"

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "flood_run.h"
#include "load_run.h"
#include "process_stats.h"
#include "traffic_payload.h"

namespace parvanta::load {
namespace {

// Room for the window's opening line to reach every process and its
// clients' first raise to find it open.
constexpr std::int64_t kWindowLeadMicros = 300'000;
// Deliveries of the window's last messages are still on their way.
constexpr std::int64_t kDrainMicros = 1'000'000;
// An idle server is given a moment to settle its allocations before its
// memory is read.
constexpr std::int64_t kIdleSettleMicros = 2'000'000;
constexpr std::int64_t kResultWaitMicros = 10'000'000;

// The parent's view of one forked process. Copying it does not duplicate the pipe ends, which
// runAcrossProcesses() closes once at the end. reported means that the wait is over, not that the
// figures were good; failures the parent notices go into the same figures as the process's own.
struct Child {
    pid_t pid = -1;
    int toChild = -1, fromChild = -1;
    std::string input;
    bool ready = false, gaveUp = false, reported = false, closed = false;
    LoadFigures figures;
    FloodTally flood;
};

// The time is absolute, so starting again after a signal does not lengthen the sleep. 2,500,000 us
// becomes 2 s and 500,000,000 ns.
void sleepUntil(std::int64_t micros) {
    timespec at{static_cast<time_t>(micros / 1'000'000), static_cast<long>(micros % 1'000'000) * 1000};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) != 0) {
    }
}

// The lines are far shorter than what a pipe takes in one piece, so one write is enough. A dead
// process shows as a failed write only while SIGPIPE is ignored.
void tell(Child& child, const std::string& line) {
    const std::string text = line + '\n';
    if (::write(child.toChild, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        child.figures.failed("load process " + std::to_string(child.pid) + " did not take '" + line + "'");
}

void onChildLine(Child& child, const std::string& line) {
    if (line == "ready" || line == "gave-up") {
        (line == "ready" ? child.ready : child.gaveUp) = true;
        return;
    }
    // Does not set reported: the wait goes on for a result line or the end of the pipe.
    if (line.rfind("flood ", 0) == 0) {
        if (!child.flood.decodeAndAdd(line.substr(6)))
            child.figures.failed("flood process " + std::to_string(child.pid) + " said '" + line.substr(0, 80) + "'");
        return;
    }
    LoadFigures reported;
    if (line.rfind("result ", 0) == 0 && reported.decode(line.substr(7))) {
        child.figures.merge(reported);
        child.reported = true;
    } else {
        child.figures.failed("load process " + std::to_string(child.pid) + " said '" + line.substr(0, 80) + "'");
        child.reported = true;
    }
}

// Reads whatever the processes say until done() holds or the deadline
// passes.
template <class Done>
void readChildren(std::vector<Child>& children, std::int64_t deadline, Done done) {
    while (!done()) {
        std::vector<pollfd> fds;
        std::vector<Child*> owners;
        for (Child& child : children)
            if (!child.closed) {
                fds.push_back({child.fromChild, POLLIN, 0});
                owners.push_back(&child);
            }
        const std::int64_t left = deadline - nowMicros();
        if (fds.empty() || left <= 0) return;
        // Rounded up so that the last fraction of a millisecond does not become a zero timeout
        // that spins: 400 us left gives 1 ms. A timeout or a signal goes back to test done() and
        // the deadline.
        if (::poll(fds.data(), fds.size(), static_cast<int>(left / 1000) + 1) <= 0) continue;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (!fds[i].revents) continue;
            Child& child = *owners[i];
            char buffer[1 << 16];
            const ssize_t n = ::read(child.fromChild, buffer, sizeof buffer);
            if (n <= 0) {
                child.closed = true;
                continue;
            }
            child.input.append(buffer, static_cast<std::size_t>(n));
            // One read may bring several lines or part of one, so an unfinished tail stays in
            // input until its newline comes.
            for (std::size_t end; (end = child.input.find('\n')) != std::string::npos;) {
                const std::string line = child.input.substr(0, end);
                child.input.erase(0, end + 1);
                onChildLine(child, line);
            }
        }
    }
}

// The new process must not hold the pipes of those started before it, or
// their ends would stay open after this process goes.
// `body` runs in the new process with its ends of the pipes and gives its
// exit status.
Child spawn(const std::function<int(int fromParent, int toParent)>& body, const std::vector<Child>& earlier) {
    int down[2], up[2];
    if (::pipe(down) != 0 || ::pipe(up) != 0) throw std::runtime_error("pipe failed");
    Child child;
    child.pid = ::fork();
    if (child.pid < 0) throw std::runtime_error("fork failed");
    if (child.pid == 0) {
        ::close(down[1]);
        ::close(up[0]);
        for (const Child& other : earlier) ::close(other.toChild), ::close(other.fromChild);
        // _Exit does not flush stdio, so output the parent had buffered before the fork is not
        // printed twice.
        std::_Exit(body(down[0], up[1]));
    }
    ::close(down[0]);
    ::close(up[1]);
    // The parent's copies of the child's ends are closed by now, so a child's exit shows as end of
    // file on one pipe and a failed write on the other.
    child.toChild = down[1];
    child.fromChild = up[0];
    return child;
}

// Whole rooms (or, idle, single clients) spread as evenly as they go, and
// the flood process last.
std::vector<Child> spawnAll(const LoadOptions& options) {
    const int units = options.idle() ? options.idleClients : options.rooms;
    const int perUnit = options.idle() ? 1 : options.clientsPerRoom;
    std::vector<Child> children;
    for (int k = 0, first = 0; k < options.procs; ++k) {
        // The remainder goes one each to the first processes: 10 rooms of 4 over 4 processes give
        // 3, 3, 2 and 2 rooms, with first clients 0, 12, 24 and 32.
        const int count = units / options.procs + (k < units % options.procs ? 1 : 0);
        const int firstClient = first * perUnit, clientCount = count * perUnit;
        // Several server processes: each load process's rooms live on one.
        const LoadOptions share = options.onServer(k);
        children.push_back(spawn(
            [&](int fromParent, int toParent) {
                return runLoadProcess(share, firstClient, clientCount, fromParent, toParent);
            },
            children));
        first += count;
    }
    // Gets the options unshared, so with --servers its host and port are those of the first one
    // listed.
    if (options.flood)
        children.push_back(spawn(
            [&](int fromParent, int toParent) { return runFloodProcess(options, fromParent, toParent); }, children));
    return children;
}

}  // namespace

RunFigures runAcrossProcesses(const LoadOptions& options) {
    ::signal(SIGPIPE, SIG_IGN);  // a process that died shows as a failed write, not as our death
    RunFigures run;
    run.serverRssBeforeKb = processRssKb(options.serverPid);
    std::vector<Child> children = spawnAll(options);

    const auto allReady = [&] {
        for (const Child& child : children)
            if (!child.ready) return false;
        return true;
    };
    const auto setupDeadline = nowMicros() + static_cast<std::int64_t>(options.setupSeconds() * 1e6);
    readChildren(children, setupDeadline, [&] {
        for (const Child& child : children)
            if (child.gaveUp || child.reported || child.closed) return true;  // one gave up: no window
        return allReady();
    });
    // The wait can also end by the deadline or by a process giving up, so the flags are asked
    // again.
    run.started = allReady();

    if (run.started && options.idle()) {
        sleepUntil(nowMicros() + kIdleSettleMicros);
        run.serverRssAfterKb = processRssKb(options.serverPid);
    } else if (run.started) {
        // Absolute times on a clock that all the processes share, so each opens the same window no
        // matter when it reads the line.
        const std::int64_t begin = nowMicros() + kWindowLeadMicros;
        const std::int64_t end = begin + static_cast<std::int64_t>(options.seconds * 1e6);
        for (Child& child : children) tell(child, "go " + std::to_string(begin) + " " + std::to_string(end));
        sleepUntil(begin);
        const double cpuBefore = processCpuSeconds(options.serverPid);
        sleepUntil(end);
        const double cpuAfter = processCpuSeconds(options.serverPid);
        run.serverRssAfterKb = processRssKb(options.serverPid);
        if (cpuBefore >= 0 && cpuAfter >= 0) run.serverCpuSeconds = cpuAfter - cpuBefore;
        run.windowSeconds = static_cast<double>(end - begin) / 1e6;
        // "stop" ends a load process's event loop at once, so it has to wait for the late
        // deliveries.
        sleepUntil(end + kDrainMicros);
    }

    for (Child& child : children) tell(child, "stop");
    readChildren(children, nowMicros() + kResultWaitMicros, [&] {
        for (const Child& child : children)
            if (!child.reported && !child.closed) return false;
        return true;
    });
    for (Child& child : children) {
        if (!child.reported) child.figures.failed("load process " + std::to_string(child.pid) + " sent no figures");
        // Without the kill, waitpid() would block for good on a process that hangs.
        if (!child.reported) ::kill(child.pid, SIGKILL);
        ::waitpid(child.pid, nullptr, 0);
        ::close(child.toChild);
        ::close(child.fromChild);
        run.clients.merge(child.figures);
        run.flood.merge(child.flood);
    }
    // Added after the merge, so a reason from the processes stays the first failure.
    if (!run.started)
        run.clients.failed("only " + std::to_string(run.clients.readyCount()) + " of " +
                           std::to_string(options.clients()) + " clients were in place after " +
                           std::to_string(static_cast<int>(options.setupSeconds())) + " s");
    // RUSAGE_CHILDREN counts only children already waited for, so this has to follow the loop
    // above.
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    run.loadCpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return run;
}

}  // namespace parvanta::load
