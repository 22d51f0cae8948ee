// What happens in a match, as a stream of facts for whoever listens: the
// simulator's replay trace, statistics, the desync check of online play.
// The rules report here at the moment each fact becomes true; nothing in the
// game reads it back, so listening never changes a match.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace parvanta {

struct SeatInfo {
    std::string id;
    bool isBot = false;
    int slot = 0;
    std::vector<int> pathSquares;  // board square of each path index
};

struct MatchStart {
    int mode = 0;
    int type = 0;
    int fee = 0;
    int firstSeat = 0;
    int mySeat = 0;
    std::vector<SeatInfo> seats;  // in seat order
    std::vector<int> protectedSquares;
    std::vector<int> botDiceValues;
    std::vector<float> botDelays;
};

enum class MatchEventKind {
    TurnStarted,    // seat
    Roll,           // seat, value
    Movable,        // seat, value, pawns
    Move,           // seat, pawn, value (steps walked), from/to path index and square
    Capture,        // seat, pawn (the capturer), otherSeat, otherPawn (the captured), toSquare
    JointFormed,    // seat, pawn (main), otherPawn (partner), toSquare
    JointDissolved, // seat, pawn, otherPawn, toSquare
    PawnHome,       // seat, pawn
    SeatPlaced,     // seat, place
    SeatGone,       // seat
    TurnPassed,     // seat (whose turn ended), otherSeat (whose turn starts)
    ResultsShown,
    Desync,         // seat (whose device sent the digest), value (the turn), digests (this device's, theirs)
};

struct MatchEvent {
    MatchEventKind kind;
    double time = 0;
    int seat = -1;
    int pawn = -1;
    int value = 0;
    int from = -1, to = -1;
    int fromSquare = -1, toSquare = -1;
    int otherSeat = -1, otherPawn = -1;
    int place = 0;
    std::vector<int> pawns = {};
    std::vector<std::uint64_t> digests = {};
};

class MatchListener {
public:
    virtual ~MatchListener() = default;
    virtual void matchStarted(const MatchStart&) {}
    virtual void matchEvent(const MatchEvent&) {}
};

// One per device (Device::state<MatchJournal>()).
class MatchJournal {
public:
    void addListener(MatchListener* listener) { listeners_.push_back(listener); }
    void removeListener(MatchListener* listener) {
        listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
    }
    bool listening() const { return !listeners_.empty(); }

    void started(const MatchStart& start) {
        for (auto* listener : listeners_) listener->matchStarted(start);
    }
    void record(const MatchEvent& event) {
        for (auto* listener : listeners_) listener->matchEvent(event);
    }

private:
    std::vector<MatchListener*> listeners_;
};

}  // namespace parvanta
