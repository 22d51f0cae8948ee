/*
 * Plays a batch of online matches in one process and turns the outcome into an exit code. It makes
 * options.humans devices per table, gives them to an OnlineTable with its share of the matches,
 * then loops: one frame for all devices, one advance() per table, finished matches drained into
 * RunStats. The tables hold references and plain pointers into the shared OnlineDevices, which
 * therefore has to outlive them. Without PARVANTA_SIM_ONLINE, a stub refuses with exit code 2.
 */
#include "online_play.h"

#ifdef PARVANTA_SIM_ONLINE

#include <iostream>
#include <memory>

#include "net/device_network.h"
#include "online_table.h"
#include "player/static_strings.h"

namespace parvanta::sim {
namespace {

// Any name other than "four" and "private" gives Two; a misspelt one is not reported here.
TableKind tableKind(const std::string& name) {
    if (name == "four") return TableKind::Four;
    if (name == "private") return TableKind::Private;
    return TableKind::Two;
}

// Random tables side by side would meet each other; each takes the next
// fee (then the next mode) after the chosen ones, and so a table of its own.
void separateTable(TableOptions& table, int index) {
    const auto& fees = StaticStrings::bidValues;
    std::size_t first = 0;
    while (first < fees.size() && fees[first] != table.fee) ++first;
    // Counts on from the chosen fee; each full turn through the list moves the mode on by one.
    // Were there 5 fees and the chosen one at position 3, index 4 gives step 7: the fee at
    // position 2 and the next mode. Index 0 keeps a listed fee and its mode as chosen.
    const std::size_t step = first + static_cast<std::size_t>(index);
    table.fee = fees[step % fees.size()];
    table.mode = static_cast<MyGameMode>((static_cast<int>(table.mode) + static_cast<int>(step / fees.size())) % 3);
}

void reportFailure(const PlayOptions& options, const TableMatch& match, int table) {
    std::cerr << "parvanta-sim play: table " << table << " match " << match.number << " of seed " << options.seed
              << " (room " << (match.room.empty() ? "none" : match.room) << ") failed: " << match.problem << '\n';
    std::cerr << "  digests at the results window:";
    for (const std::string& digest : match.digests) std::cerr << ' ' << digest;
    std::cerr << '\n';
}

// Device `index`'s addresses: every process of the deployment, starting at
// the index-th, so devices are spread over the processes in turn and each
// goes on to the next one when its own is lost.
std::string addressesOfDevice(const std::vector<std::string>& addresses, std::size_t index) {
    // With addresses a, b, c, index 1 gives "b,c,a". An empty list gives "", since the loop with
    // its modulo never runs.
    std::string list;
    for (std::size_t i = 0; i < addresses.size(); ++i)
        list += (list.empty() ? "" : ",") + addresses[(index + i) % addresses.size()];
    return list;
}

}  // namespace

int runOnlinePlay(const PlayOptions& options) {
    // Declared before the devices, so it is destroyed after them: their network clients are
    // installed on this thread.
    NetworkThread network;
    OnlineDevices devices(options.speed);
    std::size_t devicesMade = 0;
    // devicesMade counts across tables, so the spreading over addresses goes on from one table to
    // the next.
    const auto installNetwork = [&](Device& device) {
        installNetworkClient(device, network, addressesOfDevice(options.online, devicesMade++));
    };

    std::vector<std::unique_ptr<OnlineTable>> tables;
    for (int table = 0; table < options.parallel; ++table) {
        std::vector<OnlineMember*> members;
        for (int human = 0; human < options.humans; ++human) {
            // Four numbers are set aside per table, which keeps seeds within a run distinct for up
            // to four humans: seed 2, table 1, human 3 gives 2000006 + 7 = 2000013.
            const std::uint64_t seed = options.seed * 1000003ULL + static_cast<std::uint64_t>(table * 4 + human);
            const std::string name = "t" + std::to_string(table) + "d" + std::to_string(human);
            members.push_back(&devices.add(seed, installNetwork, name));
            if (!options.traceFile.empty() && !members.back()->traceTo(options.traceFile + "." + name + ".jsonl")) {
                std::cerr << "parvanta-sim play: cannot write the trace file '" << options.traceFile << "." << name
                          << ".jsonl'\n";
                return 2;
            }
        }
        TableOptions tableOptions;
        tableOptions.kind = tableKind(options.tables);
        tableOptions.mode = options.mode;
        tableOptions.fee = options.fee;
        // The comparison adds 1 for the first tables until the remainder is used up: 10 matches
        // over 4 tables make 3, 3, 2, 2.
        tableOptions.matches = options.matches / options.parallel + (table < options.matches % options.parallel);
        // Shares never grow with the table number, so the tables skipped are the last ones and an
        // index into `tables` still equals the number in the device names.
        if (tableOptions.matches == 0) continue;
        if (tableOptions.kind != TableKind::Private) separateTable(tableOptions, table);
        tables.push_back(std::make_unique<OnlineTable>(devices, std::move(members), tableOptions));
    }

    RunStats stats;
    int broken = 0;
    bool running = true;
    while (running) {
        devices.frame();
        running = false;
        for (std::size_t table = 0; table < tables.size(); ++table) {
            OnlineTable& one = *tables[table];
            const bool wasIdle = one.idle();
            if (one.advance()) running = true;
            // Drained even when advance() returned false, because the last match is finished in
            // the very step that makes the table idle.
            for (const TableMatch& match : one.takeFinished()) {
                MatchRecord record;
                record.rolls = match.rolls;
                record.winnerLabel = match.winnerLabel;
                record.winnerSeat = match.winnerSeat;
                record.wallMs = match.wallMs;
                record.failed = match.failed;
                stats.add(record);
                if (match.failed) reportFailure(options, match, static_cast<int>(table));
                // A long soak says how far it has come.
                if (stats.matches() % 50 == 0)
                    std::cerr << "parvanta-sim play: " << stats.matches() << " matches played, " << stats.failures()
                              << " failed\n";
            }
            // wasIdle limits this to the step in which the table broke; later frames find it idle
            // already and do not count it again.
            if (!wasIdle && !one.brokenReason().empty() && one.idle()) {
                ++broken;
                std::cerr << "parvanta-sim play: table " << table << " stopped: " << one.brokenReason() << " (seed "
                          << options.seed << ")\n";
                stats.addRunFailure();
            }
        }
    }
    // The summary goes to stdout alone; failures and progress go to stderr.
    stats.write(std::cout);
    return stats.failures() || broken ? 1 : 0;
}

}  // namespace parvanta::sim

#else  // a build without the network client

#include <iostream>

namespace parvanta::sim {

int runOnlinePlay(const PlayOptions&) {
    std::cerr << "parvanta-sim play: this build has no network client (parvanta-net); --online is not available\n";
    return 2;
}

}  // namespace parvanta::sim

#endif
