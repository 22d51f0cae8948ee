// The process the kill trials end at random moments: it loads the record
// in `folder` as the game does at start, then saves step after step through
// MyPlayerData, writing each step's number and a newline to `ackFd` once
// its save has returned true. Runs until killed.
#pragma once

#include <string>

namespace parvanta::crashcheck {

[[noreturn]] void runSaveLoop(const std::string& folder, int ackFd);

}  // namespace parvanta::crashcheck
