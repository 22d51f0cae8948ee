// Watches one match for broken invariants. It listens to the journal and,
// after every frame in which the journal reported something, checks the
// board: between frames every rule operation has run to its end, so a pawn
// half-way through a capture is never mistaken for a lost one.
#pragma once

#include <string>
#include <vector>

#include "board_check.h"
#include "match/match_journal.h"
#include "rules/match_serial.h"
#include "stall_watch.h"

namespace parvanta::sim {

class MatchWatch : public MatchListener {
public:
    void matchStarted(const MatchStart& start) override {
        start_ = start;
        started_ = true;
        startChecked_ = false;
        dirty_ = true;
        moves_.clear();
        stall_.matchStarted(start);
    }
    void matchEvent(const MatchEvent& event) override {
        dirty_ = true;
        if (event.kind == MatchEventKind::Move) moves_.push_back(event);
        if (event.kind == MatchEventKind::Desync && desync_.empty() && event.digests.size() == 2)
            desync_ = "desync after turn " + std::to_string(event.value) + ": this device's digest " + digestHex(event.digests[0]) +
                      ", seat " + std::to_string(event.seat) + "'s device " + digestHex(event.digests[1]);
        stall_.matchEvent(event);
    }

    bool stalled() const { return stall_.stalled(); }

    // Forget the previous match (call before starting the next one).
    void reset() {
        started_ = false;
        dirty_ = false;
        moves_.clear();
        desync_.clear();
        stall_.reset();
    }

    // The first broken invariant since the last call, or "".
    std::string afterFrame(const Seats& seats) {
        if (!dirty_ || !started_) return "";
        dirty_ = false;
        if (!desync_.empty()) return desync_;
        if (!startChecked_) {
            startChecked_ = true;
            if (std::string problem = checkStart(start_, seats); !problem.empty()) return problem;
            board_ = boardSquares(seats);
        }
        for (const MatchEvent& move : moves_)
            if (std::string problem = checkMove(move, seats); !problem.empty()) return problem;
        moves_.clear();
        return checkBoard(seats, &board_);
    }

    bool started() const { return started_; }
    const MatchStart& start() const { return start_; }

private:
    MatchStart start_;
    bool started_ = false;
    bool startChecked_ = false;
    bool dirty_ = false;
    StallWatch stall_;
    BoardSquares board_;
    std::vector<MatchEvent> moves_;
    std::string desync_;
};

}  // namespace parvanta::sim
