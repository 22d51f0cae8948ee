// `parvanta-sim record`: shows a player record file ("localData.save") one
// key=value line per entry, or changes entries the way the game does
// (merge, atomic write, last good copy kept).
#pragma once

#include <string>
#include <vector>

namespace parvanta::sim {

// The arguments after "record". Returns the exit code: 0 on success, 1 when
// the file is missing, refused or cannot be written, 2 for a bad argument.
int runRecordCommand(const std::vector<std::string>& args);

}  // namespace parvanta::sim

using parvanta::sim::runRecordCommand;
