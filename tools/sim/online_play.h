// `parvanta-sim play --online`: tables of headless devices playing through
// a running parvanta-server (online_table.h).
#pragma once

#include "play_options.h"

namespace parvanta::sim {

// Plays options.matches matches in all, spread over options.parallel
// tables; prints failures and the summary line. The exit code: 0, or 1 when
// a match failed or a table could not go on.
int runOnlinePlay(const PlayOptions& options);

}  // namespace parvanta::sim
