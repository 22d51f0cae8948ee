// parvanta-sim: headless devices that play the game at compressed time.
#include <iostream>
#include <string>
#include <vector>

#include "play_command.h"
#include "record_command.h"

namespace {

// Goes to standard output when asked for; the error paths in main print only a one-line hint to
// standard error.
const char* const kUsage =
    "usage: parvanta-sim COMMAND [ARGS]\n"
    "  play     play offline matches headless and check them (play --help)\n"
    "  record   read or change a player record file (record --help)\n"
    "  --help   this text\n";

}  // namespace

int main(int argc, char** argv) {
    // Leaves out the program's own name, so the first entry is the command.
    const std::vector<std::string> all(argv + 1, argv + argc);
    if (all.empty()) {
        std::cerr << "parvanta-sim: no command given (try parvanta-sim --help)\n";
        return 2;
    }
    const std::string& command = all.front();
    const std::vector<std::string> rest(all.begin() + 1, all.end());
    // Only the first argument is tested, so "play --help" reaches the play command with "--help"
    // in rest.
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << kUsage;
        return 0;
    }
    // The command's return value becomes the exit status; main itself uses 2 for a missing or
    // unknown command.
    if (command == "play") return parvanta::sim::runPlayCommand(rest);
    if (command == "record") return parvanta::sim::runRecordCommand(rest);
    std::cerr << "parvanta-sim: unknown command '" << command << "' (try parvanta-sim --help)\n";
    return 2;
}
