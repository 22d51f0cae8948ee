// The room a match is played in, as the match sees it, in both directions.
// The table matchmaking formed counts the seats that said ReadyToPlay and
// keeps the match it follows, whose homes the connection locks when a late
// ReadyToPlay asks for it. src/app hands the match that table as its
// MatchRoom, so the match reads nothing of how its table was formed.
#pragma once

namespace parvanta {

// What the connection may tell the running match of its room.
class HomeLocks {
public:
    virtual ~HomeLocks() = default;
    // A ReadyToPlay came in whose mode locks the homes: every seat shows its lock.
    virtual void lockHomes() = 0;
};

class MatchRoom {
public:
    virtual ~MatchRoom() = default;
    // Seats ready to play: the local one, each ReadyToPlay heard and the
    // computer seats.
    virtual int readySeats() const = 0;
    // A computer seat is ready as soon as it sits down.
    virtual void computerSeatReady() = 0;
    // The match's seats are shown (nullptr: the match scene is gone).
    virtual void follow(HomeLocks* match) = 0;
    // The local player has left the match: the room is his no longer and
    // the table is cleared for the next one.
    virtual void matchLeft() = 0;
};

}  // namespace parvanta
