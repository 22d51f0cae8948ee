// `parvanta-sim play`: offline matches against computer seats, headless and
// at compressed time, checked for broken invariants, summed up in statistics.
#pragma once

#include <string>
#include <vector>

namespace parvanta::sim {

// The arguments after "play". Returns the exit code: 0 when every match kept
// every invariant, 1 when one did not, 2 for a bad argument.
int runPlayCommand(const std::vector<std::string>& args);

}  // namespace parvanta::sim
