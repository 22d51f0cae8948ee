// Statistics of a simulator run: what each match contributed (rolls, who won,
// how long it took) and the summary printed at the end. The tally listens to
// the match journal, so the figures come from the same facts as the trace.
#pragma once

#include <cstdio>
#include <map>
#include <ostream>
#include <string>

#include "match/match_journal.h"

namespace parvanta::sim {

// Listens to one match at a time: matchStarted begins a new one.
class MatchTally : public MatchListener {
public:
    void matchStarted(const MatchStart& start) override {
        reset();
        start_ = start;
        started_ = true;
        places_.assign(start.seats.size(), 0);
    }
    // Forget the last match, before the next one is asked for.
    void reset() {
        start_ = MatchStart{};
        started_ = false;
        resultsShown_ = false;
        rolls_ = 0;
        places_.clear();
    }
    void matchEvent(const MatchEvent& event) override {
        if (event.kind == MatchEventKind::Roll) ++rolls_;
        if (event.kind == MatchEventKind::ResultsShown) resultsShown_ = true;
        if (event.kind == MatchEventKind::SeatPlaced && validSeat(event.seat) && places_[event.seat] == 0)
            places_[event.seat] = event.place;
    }

    bool started() const { return started_; }
    const MatchStart& start() const { return start_; }
    int rolls() const { return rolls_; }
    bool resultsShown() const { return resultsShown_; }
    // The seat's place (1 = first), 0 while it has none.
    int placeOf(int seat) const { return validSeat(seat) ? places_[seat] : 0; }
    // The seat placed first, -1 when none was.
    int winnerSeat() const {
        for (std::size_t seat = 0; seat < places_.size(); ++seat)
            if (places_[seat] == 1) return static_cast<int>(seat);
        return -1;
    }
    // "you" for the local seat, the seat's id for the others.
    std::string playerLabel(int seat) const {
        if (!validSeat(seat)) return "none";
        return seat == start_.mySeat ? "you" : start_.seats[seat].id;
    }

private:
    bool validSeat(int seat) const { return seat >= 0 && seat < static_cast<int>(places_.size()); }

    MatchStart start_;
    bool started_ = false;
    bool resultsShown_ = false;
    int rolls_ = 0;
    std::vector<int> places_;
};

struct MatchRecord {
    int rolls = 0;
    int winnerSeat = -1;          // -1: nobody was placed first
    std::string winnerLabel;      // "you", a computer seat's id, or "none"
    double wallMs = 0;
    bool failed = false;
};

class RunStats {
public:
    void add(const MatchRecord& match) {
        ++matches_;
        if (match.failed) ++failures_;
        rolls_ += match.rolls;
        wallMs_ += match.wallMs;
        ++winsByPlayer_[match.winnerSeat < 0 ? std::string("none") : match.winnerLabel];
        if (match.winnerSeat >= 0) ++winsBySeat_[match.winnerSeat];
    }

    // Something that broke the run outside any match (start-up).
    void addRunFailure() { ++failures_; }

    int matches() const { return matches_; }
    int failures() const { return failures_; }
    double meanRolls() const { return matches_ ? static_cast<double>(rolls_) / matches_ : 0; }
    double meanMs() const { return matches_ ? wallMs_ / matches_ : 0; }
    int winsOf(const std::string& label) const {
        auto found = winsByPlayer_.find(label);
        return found == winsByPlayer_.end() ? 0 : found->second;
    }
    int winsOfSeat(int seat) const {
        auto found = winsBySeat_.find(seat);
        return found == winsBySeat_.end() ? 0 : found->second;
    }

    // The summary; its last line, and only that one, is the machine-read
    // "matches=N failures=K mean_ms=X".
    void write(std::ostream& out) const {
        char number[64];
        std::snprintf(number, sizeof number, "%.2f", meanRolls());
        out << "average rolls per match: " << number << '\n';
        out << "wins by player:";
        // The local player first, then the computer seats by id.
        if (winsByPlayer_.count("you")) out << " you=" << winsOf("you");
        for (const auto& [label, wins] : winsByPlayer_)
            if (label != "you") out << ' ' << label << '=' << wins;
        out << '\n' << "wins by seat:";
        for (const auto& [seat, wins] : winsBySeat_) out << ' ' << seat << '=' << wins;
        std::snprintf(number, sizeof number, "%.3f", meanMs());
        out << '\n' << "matches=" << matches_ << " failures=" << failures_ << " mean_ms=" << number << '\n';
    }

private:
    int matches_ = 0;
    int failures_ = 0;
    long long rolls_ = 0;
    double wallMs_ = 0;
    std::map<std::string, int> winsByPlayer_;
    std::map<int, int> winsBySeat_;
};

}  // namespace parvanta::sim
