// The data folder turns hostile under a running game: the disk fills up,
// or the folder becomes read-only. Saves then fail with a log line and the
// game carries on with the record in memory; no file already there is
// changed or lost, the next start reads the last record saved, and once
// the folder is writable again the next change is saved.
#pragma once

#include <string>

namespace parvanta::crashcheck {

// A tiny tmpfs filled to the last byte (needs root and mount: otherwise
// skipped with a message, returning 0).
int runFullDisk(const std::string& scratch);
// The folder made read-only: a read-only remount of a tmpfs as root (when
// mount works; else skipped), a folder without write permission otherwise.
int runReadOnly(const std::string& scratch);

}  // namespace parvanta::crashcheck
