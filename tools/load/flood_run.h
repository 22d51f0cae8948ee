// A flood process: hostile clients that run beside the measured load
// processes, started and stopped by the same parent over the same pair of
// pipes (see load_run.h), and answering with one more line:
//   child -> parent  "ready"             at once: a flooder has nothing to set
//   up parent -> child  "go BEGIN END"      flood from now until END parent ->
//   child  "stop"              answer with the counts and exit child -> parent
//   "flood TALLY"       FloodTally::encode() child -> parent  "result FIGURES"
//   empty LoadFigures, so the run's accounting holds
// The flooders connect from their own address, reconnect at once whenever
// the server closes them, and count what they sent and how it was
// answered. All of them run on one io_context thread: nothing needs a lock.
#pragma once

#include <utility>  // Boost 1.74 misses it for std::exchange

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "flood_tally.h"
#include "load_options.h"

namespace parvanta::load {

// What every flooding connection of a process shares.
struct FloodWorld {
    boost::asio::io_context& io;
    const LoadOptions& options;
    FloodKind kind;
    boost::asio::ip::tcp::endpoint target;
    boost::asio::ip::address_v4 source;
    FloodTally tally;
    bool flooding = false;  // new connections and frames only while this holds
    long long nextConnection = 0;
};

// Starts `floodClients` flooders of the world's kind (silent also as many
// half-sent HTTP requests); each keeps its place filled until flooding ends.
void startFlooders(FloodWorld& world);

// The whole life of one flood process; returns its exit status.
int runFloodProcess(const LoadOptions& options, int fromParent, int toParent);

}  // namespace parvanta::load
