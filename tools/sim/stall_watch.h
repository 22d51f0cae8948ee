// Tells a match that can never end from a long one. Seats waiting for a 6 to
// leave the yard go a few dozen rolls without a move at most; hundreds of
// rolls in a row that move nothing mean the pawns are blocked for good (as
// they once were when every seat waited behind a locked home stretch with
// nobody left to capture), and the match would run on for ever.
#pragma once

#include "match/match_journal.h"

namespace parvanta::sim {

class StallWatch : public MatchListener {
public:
    static constexpr int kStalledRolls = 300;

    void matchStarted(const MatchStart&) override { reset(); }
    void matchEvent(const MatchEvent& event) override {
        if (event.kind == MatchEventKind::Move) rollsSinceMove_ = 0;
        if (event.kind == MatchEventKind::Roll) {
            ++rolls_;
            ++rollsSinceMove_;
        }
    }
    void reset() {
        rolls_ = 0;
        rollsSinceMove_ = 0;
    }

    int rolls() const { return rolls_; }
    bool stalled() const { return rollsSinceMove_ >= kStalledRolls; }

private:
    int rolls_ = 0;
    int rollsSinceMove_ = 0;
};

}  // namespace parvanta::sim
