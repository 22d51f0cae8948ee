/*
 * Starts the running test binary a second time under `unshare -rn`, filtered to the current test,
 * and turns the child's exit status and output into the parent's result. An environment variable
 * set on the child's command line makes the same call return at once there, so it does not start
 * yet another child. Only then should the test add its loopback addresses.
 */
#include "network/support/network_namespace.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace parvanta::testing {

namespace {

constexpr const char* kInsideMark = "PARVANTA_IN_NETWORK_NAMESPACE";

int shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

NamespaceRun rerunInNetworkNamespace(std::string& report) {
    if (std::getenv(kInsideMark)) return NamespaceRun::Inside;
    if (shell("unshare -rn true >/dev/null 2>&1") != 0 || shell("command -v ip >/dev/null 2>&1") != 0) {
        report = "no network namespace for this test here (`unshare -rn` or `ip` is not available): skipped";
        return NamespaceRun::Unavailable;
    }
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::error_code ec;
    // Resolved here because inside the shell command /proc/self/exe would name another program.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    if (ec) {
        report = "this test binary cannot find itself (/proc/self/exe): skipped";
        return NamespaceRun::Unavailable;
    }
    const std::string command = std::string(kInsideMark) + "=1 unshare -rn " + self + " --gtest_filter=" +
                                test->test_suite_name() + "." + test->name() + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return report = "cannot run " + command, NamespaceRun::Finished;
    std::string output;
    char chunk[4096];
    while (const std::size_t n = std::fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, n);
    const int status = pclose(pipe);
    // Exit status 0 is not enough: a run whose filter matched nothing, or whose test was skipped,
    // also ends with 0 but does not report one passed test.
    const bool passed = WIFEXITED(status) && WEXITSTATUS(status) == 0 && output.find("[  PASSED  ] 1 test") != std::string::npos;
    report = passed ? std::string() : "in the namespace:\n" + output;
    return NamespaceRun::Finished;
}

bool addLoopbackAddresses(const std::vector<std::string>& addresses) {
    if (shell("ip link set lo up") != 0) return false;
    for (const std::string& address : addresses) {
        const bool v6 = address.find(':') != std::string::npos;
        // nodad skips duplicate address detection, so an IPv6 address can be bound at once.
        const std::string command = v6 ? "ip -6 addr add " + address + "/64 dev lo nodad" : "ip addr add " + address + "/32 dev lo";
        if (shell(command) != 0) return false;
    }
    return true;
}

}  // namespace parvanta::testing
