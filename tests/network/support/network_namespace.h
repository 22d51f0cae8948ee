// Runs a network test again inside a network namespace of its own, where it
// may give the loopback device any addresses (one IPv6 /64's worth, say)
// without touching the machine's. The test calls rerunInNetworkNamespace()
// first: in the parent it runs this same test in `unshare -rn` and reports
// how that went; in the re-run it returns Inside and the test goes on.
#pragma once

#include <string>
#include <vector>

namespace parvanta::testing {

enum class NamespaceRun {
    Inside,       // this is the re-run, in the namespace: go on
    Finished,     // the re-run ended; `report` is empty when it passed, else its output
    Unavailable,  // this machine makes no namespace for us; `report` says why
};

NamespaceRun rerunInNetworkNamespace(std::string& report);

// Brings the namespace's loopback up and gives it these addresses
// ("fd00:1::5", "10.1.2.3"), each of its own /64 or /32. False when `ip` failed.
bool addLoopbackAddresses(const std::vector<std::string>& addresses);

}  // namespace parvanta::testing
