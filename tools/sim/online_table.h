// One table of headless humans playing whole online matches, one after
// another, through the real server: log in, meet (a random table, every
// device asking for the same mode and fee; or a private room, the first
// device creating it, the others joining by its code, the creator starting
// once everybody is in), let the server's room fill the empty seats with
// computer players, play to the results window, compare what every device
// saw, and go back to the menu. Tables advance a step after every frame of
// the shared clock, so several run side by side.
#pragma once

#include <string>
#include <vector>

#include "online_devices.h"
#include "rules/game_modes.h"

namespace parvanta::sim {

enum class TableKind { Two, Four, Private };

struct TableOptions {
    TableKind kind = TableKind::Two;
    MyGameMode mode = MyGameMode::Classic;
    int fee = 300;
    int matches = 1;              // played one after another
    double loginSeconds = 120;    // virtual seconds allowed to reach the menu
    double meetSeconds = 300;     // ... to get from the menu into the match
    double matchSeconds = 7200;   // ... to play one match to its results
    double leaveSeconds = 120;    // ... to be back in the menu afterwards
};

// What one match of a table came to.
struct TableMatch {
    int number = 0;
    std::string room;
    bool failed = false;
    std::string problem;  // all that went wrong, "; "-separated
    double wallMs = 0;
    int rolls = 0;
    int winnerSeat = -1;
    std::string winnerLabel;  // "human" or "computer"
    std::vector<std::string> digests;  // per device, at its results window
};

class OnlineTable {
public:
    OnlineTable(OnlineDevices& devices, std::vector<OnlineMember*> members, TableOptions options);

    // Called after every frame; false once the table has stopped for good
    // (a device could not get back to the menu).
    bool advance();
    // The matches finished since the last call.
    std::vector<TableMatch> takeFinished();
    // Stops once the current match is over.
    void finishAfterThisMatch() { lastMatch_ = true; }
    bool idle() const { return phase_ == Phase::Done || phase_ == Phase::Broken; }
    const std::string& brokenReason() const { return broken_; }

private:
    enum class Phase { Login, Start, AwaitHost, AwaitCode, AwaitGuests, Play, Leave, Done, Broken };

    void enter(Phase phase, double seconds);
    bool timedOut() const;
    void fail(const std::string& problem);
    bool allInMenu();
    std::string whereAll();
    void startMatch();
    void startRandom(OnlineMember& member);
    void compareResults();
    void endMatch();
    void leaveMatch();
    void nudgeLeave();

    OnlineDevices& devices_;
    std::vector<OnlineMember*> members_;
    TableOptions options_;
    Phase phase_ = Phase::Login;
    double deadline_ = 0;
    bool lastMatch_ = false;
    std::string broken_;
    TableMatch current_;
    double wallStart_ = 0;
    std::vector<TableMatch> finished_;
    int matchesPlayed_ = 0;
    double nextNudge_ = 0;
};

// Every device of a room must agree on the board and the places at the
// results window; "" when they do, else which device differs from which.
std::string compareDigests(const std::vector<OnlineMember*>& members);

}  // namespace parvanta::sim
