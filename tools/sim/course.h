// The course of a match in words: one readable line per journal fact, for
// `play --course` and for the last moments quoted when a match breaks an
// invariant.
#pragma once

#include <cstddef>
#include <deque>
#include <ostream>
#include <string>

#include "match/match_journal.h"

namespace parvanta::sim {

// "match 1: Classic, 4 seats, fee 300, first seat 2" and one line per seat.
std::string describeStart(int match, const MatchStart& start);
// "  41.250  seat 1 _BOT0: rolls 6"
std::string describeEvent(const MatchStart& start, const MatchEvent& event);

// Prints every fact of every match to a stream as it happens.
class CoursePrinter : public MatchListener {
public:
    explicit CoursePrinter(std::ostream& out) : out_(out) {}
    void matchStarted(const MatchStart& start) override;
    void matchEvent(const MatchEvent& event) override;

private:
    std::ostream& out_;
    MatchStart start_;
    int match_ = 0;
};

// Keeps the last few facts of the current match, put in words on demand.
class RecentEvents : public MatchListener {
public:
    explicit RecentEvents(std::size_t capacity) : capacity_(capacity) {}
    void matchStarted(const MatchStart& start) override {
        start_ = start;
        events_.clear();
    }
    void matchEvent(const MatchEvent& event) override {
        events_.push_back(event);
        if (events_.size() > capacity_) events_.pop_front();
    }
    std::deque<std::string> lines() const {
        std::deque<std::string> lines;
        for (const MatchEvent& event : events_) lines.push_back(describeEvent(start_, event));
        return lines;
    }

private:
    std::size_t capacity_;
    MatchStart start_;
    std::deque<MatchEvent> events_;
};

}  // namespace parvanta::sim
