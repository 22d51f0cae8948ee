// Kill trials of the social database: parvanta-server is killed with
// SIGKILL at a random moment while it stores friendships, scores and usage
// counts; a new server over the same folder must then hold everything the
// first one acknowledged:
//   - a friendship whose friendAdded the answering user received;
//   - usage counts whose usageStored was received (the stored count may be
//     higher: a batch committed just before the kill, its answer lost);
//   - a score once a leaderboard answer showed it as the user's own (the
//     stored score may be a later report's: scores only rise here).
#pragma once

#include <cstdint>
#include <string>

namespace parvanta::crashcheck {

struct SocialTrialOptions {
    std::string server;  // the parvanta-server binary
    std::string folder;  // the data folder, kept over the trials
    int trials = 100;
    std::uint64_t seed = 1;
};

// Prints the outcome; 0 when nothing acknowledged was lost in any trial.
int runSocialKillTrials(const SocialTrialOptions& options);

}  // namespace parvanta::crashcheck
