// The command line of `parvanta-sim play`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rules/game_modes.h"

namespace parvanta::sim {

struct PlayOptions {
    int seats = 4;
    MyGameMode mode = MyGameMode::Classic;
    int fee = 300;
    std::uint64_t seed = 1;
    int matches = 1;
    std::string traceFile;  // empty: no trace
    bool course = false;
    bool help = false;
    // Online: empty plays offline against the computer.
    // ws://HOST:PORT of parvanta-server, or of each process of a deployment
    std::vector<std::string> online;
    std::string tables = "two";  // two, four or private
    int humans = 0;         // devices per table; 0: every seat (two: 2, four: 4, private: 2)
    int parallel = 1;       // tables at a time
    double speed = 50;      // virtual seconds per real second
};

// The text of `parvanta-sim play --help`, made from the option table.
const std::string& playUsage();

// Reads the arguments after "play". On a bad argument returns false with a
// one-line reason in `error`; `options` is then unspecified.
bool parsePlayOptions(const std::vector<std::string>& args, PlayOptions& options, std::string& error);

// Adds the ws:// addresses of `value` (one, or several apart by commas) to
// `addresses`; false, adding none, when one is not a ws:// address.
bool addServerAddresses(const std::string& value, std::vector<std::string>& addresses);

// "classic", "master", "quick" (any letter case).
bool parseModeName(const std::string& text, MyGameMode& mode);

}  // namespace parvanta::sim
