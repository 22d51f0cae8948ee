// The player is told, once a session, that his progress cannot be saved
// (a second instance holds the data folder, the disk is full or read-only,
// the record on disk could not be read): the log alone would leave him to
// find out at the next start that it is gone.
#pragma once

#include <string>

namespace parvanta {

// Shows the current device's platform notice (Engine::showNotice) naming
// `reason`, the first time only.
void noticeProgressNotSaved(const std::string& reason);

// The notice's text for `reason`.
std::string progressNotSavedText(const std::string& reason);

}  // namespace parvanta
