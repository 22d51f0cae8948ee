/*
 * Runs each trial as two child processes of this same program over one folder and judges the
 * second's report against the first's acknowledgements. start hands back a child whose standard
 * output arrives through a pipe, readUntil collects it and finish reaps the child. The saver must
 * be finished before the reader starts, so that it no longer writes to the folder being read. The
 * step found on disk carries over as the old value for a saver that acknowledges nothing, and the
 * mean save time carries over to scale the next kill delay.
 */
#include "kill_trials.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <optional>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/random.h"

namespace parvanta::crashcheck {
namespace {

using Clock = std::chrono::steady_clock;

struct Child {
    pid_t pid = -1;
    int out = -1;  // its standard output
};

// The parent closes its copy of the write end, or its reads would never see the end of output
// while it held the pipe open itself. If pipe or fork fails, pid is -1.
Child start(const std::string& self, const char* mode, const std::string& folder) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        ::execl(self.c_str(), self.c_str(), mode, folder.c_str(), static_cast<char*>(nullptr));
        // _Exit skips flushing the stdio buffers copied from the parent, which would put the
        // parent's pending text into the pipe.
        std::_Exit(127);
    }
    ::close(pipeFds[1]);
    return {pid, pipeFds[0]};
}

// What the child wrote, up to `deadline` or its end of output.
std::string readUntil(int fd, Clock::time_point deadline, std::size_t enough = SIZE_MAX) {
    std::string out;
    char chunk[4096];
    // A chunk is added whole, so the result may be longer than `enough`; the default limit reads
    // on to the end of output.
    while (out.size() < enough) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) break;
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0) break;
        out.append(chunk, static_cast<std::size_t>(n));
    }
    return out;
}

// Counts only a number whose newline arrived: in "7\n8\n9" the last newline is at 3 and the one
// before at 1, so the result is 8.
std::optional<long long> lastAck(const std::string& acks) {
    const std::size_t end = acks.rfind('\n');
    if (end == std::string::npos) return std::nullopt;
    const std::size_t begin = acks.rfind('\n', end - 1);
    const std::size_t start = begin == std::string::npos ? 0 : begin + 1;
    return std::stoll(acks.substr(start, end - start));
}

void finish(Child& child) {
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    ::close(child.out);
}

}  // namespace

int runKillTrials(const TrialOptions& options) {
    RandomSource random(options.seed);
    std::optional<long long> onDisk;  // the step the last reader found
    std::map<std::string, int> outcomes;
    // A first guess of 2 ms, which spreads the first delay over about 0 to 6 ms.
    double meanSaveUs = 2000;
    int bad = 0;
    for (int trial = 1; trial <= options.trials; ++trial) {
        Child saver = start(options.self, "save-loop", options.folder);
        if (saver.pid < 0) {
            std::perror("crashcheck: cannot start the save loop");
            return 2;
        }
        // Mostly killed in the middle of its loop, sometimes while it starts.
        std::string acks;
        const auto began = Clock::now();
        if (random.range(0, 4) != 0) acks = readUntil(saver.out, began + std::chrono::seconds(5), 1);
        const auto first = Clock::now();
        const auto delay = std::chrono::microseconds(random.range(0, static_cast<int>(3 * meanSaveUs) + 1));
        std::this_thread::sleep_for(delay);
        ::kill(saver.pid, SIGKILL);
        // The pipe keeps what was written before the kill, up to its end.
        acks += readUntil(saver.out, Clock::now() + std::chrono::seconds(5));
        finish(saver);
        const std::optional<long long> acked = lastAck(acks);
        if (acked) {
            const std::size_t count = static_cast<std::size_t>(std::count(acks.begin(), acks.end(), '\n'));
            const double us = std::chrono::duration<double, std::micro>(Clock::now() - first).count();
            // A moving average: from a mean of 2000, three acknowledgements in 9000 us give 1600 +
            // 600 = 2200.
            if (count > 1) meanSaveUs = 0.8 * meanSaveUs + 0.2 * us / static_cast<double>(count);
        }

        Child reader = start(options.self, "read", options.folder);
        const std::string report = readUntil(reader.out, Clock::now() + std::chrono::seconds(10));
        finish(reader);
        // "step <n> <file>" or "bad <reason>"
        long long step = -1;
        char file[256] = "";
        const bool readable = std::sscanf(report.c_str(), "step %lld %255s", &step, file) == 2;
        // With 41 acknowledged, both 41 and 42 pass, since the kill may fall after a save but
        // before its acknowledgement. With nothing acknowledged or found earlier, old is -1 and
        // step 0 counts as the new value.
        const long long old = acked ? *acked : onDisk.value_or(-1);
        std::string outcome;
        if (!readable) outcome = "refused: " + report.substr(0, report.find('\n'));
        else if (step == old) outcome = "old value";
        else if (step == old + 1) outcome = "new value";
        else outcome = "wrong value";
        if (readable && std::string(file).find(".bak") != std::string::npos) outcome += " (from the last good copy)";
        // Before any save, no record at all is the one right answer besides a new one.
        const bool fine = readable ? (step == old || step == old + 1) : (!onDisk && !acked && report.find("no readable record") != std::string::npos);
        if (!readable && fine) outcome = "no record yet";
        if (!fine) {
            ++bad;
            std::printf("crashcheck: trial %d: %s (last acknowledged %lld, reader: %s)\n", trial, outcome.c_str(), old, report.c_str());
        }
        ++outcomes[outcome];
        // A wrong step is carried over too, so the next trial is judged from what the folder
        // really holds.
        if (readable) onDisk = step;
    }
    std::printf("crashcheck: %d kill trials, mean save %.0f us\n", options.trials, meanSaveUs);
    for (const auto& [outcome, count] : outcomes) std::printf("  %6d  %s\n", count, outcome.c_str());
    std::printf("crashcheck: %s\n", bad ? "FAILED" : "every record read back complete, with the old or the new value");
    return bad ? 1 : 0;
}

}  // namespace parvanta::crashcheck
