// A run spread over several load processes, so that the generator is never
// what limits the relay: the clients are split over K forked processes (by
// room, so that every room lives in one), this process waits until every
// client of every one is in place, opens one measuring window for all of
// them, reads the server's CPU time and memory around it, and adds up what
// the processes measured (see load_run.h for the lines they exchange).
// With --flood one more process floods the server for the same window
// (flood_run.h).
#pragma once

#include "flood_tally.h"
#include "load_figures.h"
#include "load_options.h"

namespace parvanta::load {

struct RunFigures {
    LoadFigures clients;           // every process's figures, merged
    bool started = false;          // every client was in place in time
    double windowSeconds = 0;
    double serverCpuSeconds = -1;  // inside the window; -1 without a server pid
    long serverRssBeforeKb = -1;   // before any client connected
    long serverRssAfterKb = -1;    // at the end of the window (idle: with every client in place)
    double loadCpuSeconds = 0;     // the load processes' own CPU time (flooders' too), to see whether they kept up
    FloodTally flood;              // what the flood process sent and how it was answered (--flood)
};

RunFigures runAcrossProcesses(const LoadOptions& options);

}  // namespace parvanta::load
