// Kill trials: a process saving the record in a loop (save-loop) is killed
// with SIGKILL at a random moment, then a new process (read) loads the
// record as the game does at its next start. Every trial must find a
// complete, consistent record holding the step last acknowledged before the
// kill or the one after it (the save under way); nothing else passes.
#pragma once

#include <cstdint>
#include <string>

namespace parvanta::crashcheck {

struct TrialOptions {
    std::string self;    // this program, started again for save-loop and read
    std::string folder;  // the data folder, kept over the trials
    int trials = 200;
    std::uint64_t seed = 1;
};

// Prints the outcomes; 0 when every trial passed.
int runKillTrials(const TrialOptions& options);

}  // namespace parvanta::crashcheck
