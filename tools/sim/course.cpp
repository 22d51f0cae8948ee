/*
 * Turns journal facts into lines of text. A fact does not carry the seats' ids, so each one is
 * worded together with the MatchStart of its match, which describeEvent takes as an argument and
 * CoursePrinter keeps from matchStarted. For that reason matchStarted has to reach the printer
 * before the events of its match. The text functions hold no state; the printer adds the line
 * ends.
 */
#include "course.h"

#include <cstdio>

#include "trace_writer.h"

namespace parvanta::sim {
namespace {

// The local seat is tested first and shows no id. A number outside the seat list is labelled as
// such instead of being used as an index, so a wrong event can still be printed.
std::string seatLabel(const MatchStart& start, int seat) {
    std::string label = "seat " + std::to_string(seat);
    if (seat == start.mySeat) return label + " (you)";
    if (seat >= 0 && seat < static_cast<int>(start.seats.size())) return label + " " + start.seats[seat].id;
    return label + " (no such seat)";
}

std::string placeText(int place) {
    switch (place) {
        case 1: return "1st";
        case 2: return "2nd";
        case 3: return "3rd";
        default: return std::to_string(place) + "th";
    }
}

// A negative index means the yard, and the square number is then ignored.
std::string positionText(int index, int square) {
    if (index < 0) return "yard";
    return std::to_string(index) + " (square " + std::to_string(square) + ")";
}

// The separator goes before each value but the first: 0 and 2 give "0, 2", and an empty list gives
// an empty text.
std::string listText(const std::vector<int>& values) {
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i) text += (i ? ", " : "") + std::to_string(values[i]);
    return text;
}

// The switch has no default; a kind that matches no case drops through to the "unknown event" line
// at the end.
std::string what(const MatchStart& start, const MatchEvent& e) {
    const std::string who = seatLabel(start, e.seat);
    switch (e.kind) {
        case MatchEventKind::TurnStarted: return who + ": turn starts";
        case MatchEventKind::Roll: return who + ": rolls " + std::to_string(e.value);
        case MatchEventKind::Movable:
            // An empty list is an outcome of its own: the roll in e.value moves nothing.
            if (e.pawns.empty()) return who + ": no pawn can move " + std::to_string(e.value);
            return who + ": can move pawn" + (e.pawns.size() > 1 ? "s " : " ") + listText(e.pawns);
        case MatchEventKind::Move:
            if (e.from < 0)
                return who + ": pawn " + std::to_string(e.pawn) + " leaves the yard for " + positionText(e.to, e.toSquare);
            return who + ": pawn " + std::to_string(e.pawn) + " walks " + std::to_string(e.value) + ", " +
                   positionText(e.from, e.fromSquare) + " -> " + positionText(e.to, e.toSquare);
        case MatchEventKind::Capture:
            return who + ": pawn " + std::to_string(e.pawn) + " captures " + seatLabel(start, e.otherSeat) +
                   " pawn " + std::to_string(e.otherPawn) + " on square " + std::to_string(e.toSquare);
        case MatchEventKind::JointFormed:
            return who + ": pawns " + std::to_string(e.pawn) + " and " + std::to_string(e.otherPawn) +
                   " form a joint on square " + std::to_string(e.toSquare);
        case MatchEventKind::JointDissolved:
            return who + ": joint of pawns " + std::to_string(e.pawn) + " and " + std::to_string(e.otherPawn) +
                   " dissolves on square " + std::to_string(e.toSquare);
        case MatchEventKind::PawnHome: return who + ": pawn " + std::to_string(e.pawn) + " is home";
        case MatchEventKind::SeatPlaced: return who + ": placed " + placeText(e.place);
        case MatchEventKind::SeatGone: return who + ": left the match";
        case MatchEventKind::TurnPassed:
            // The first turn of a match passes from no seat.
            if (e.seat < 0) return "first turn: " + seatLabel(start, e.otherSeat);
            return who + ": turn passes to " + seatLabel(start, e.otherSeat);
        case MatchEventKind::ResultsShown: return "results window opens";
        case MatchEventKind::Desync: return "DESYNC: this device's board differs from seat " + std::to_string(e.seat) + "'s";
    }
    return "unknown event";
}

}  // namespace

// Gives several lines, one for the match and an indented one per seat, without a final line end,
// which the caller adds.
std::string describeStart(int match, const MatchStart& start) {
    std::string text = "match " + std::to_string(match) + ": " + traceModeName(start.mode) + ", " +
                       std::to_string(start.seats.size()) + " seats, fee " + std::to_string(start.fee) +
                       ", first turn " + seatLabel(start, start.firstSeat);
    for (std::size_t i = 0; i < start.seats.size(); ++i) {
        const SeatInfo& seat = start.seats[i];
        text += "\n  " + seatLabel(start, static_cast<int>(i)) + ": " + (seat.isBot ? "computer" : "player") +
                " id " + seat.id + ", slot " + std::to_string(seat.slot);
        // front() and back() may only be called on a non-empty path, so a seat without one gets no
        // start or home square.
        if (!seat.pathSquares.empty())
            text += ", starts on square " + std::to_string(seat.pathSquares.front()) + ", home on square " +
                    std::to_string(seat.pathSquares.back());
    }
    return text;
}

std::string describeEvent(const MatchStart& start, const MatchEvent& event) {
    char time[32];
    // Pads the time to nine characters so that the texts line up: 41.25 becomes "   41.250" and
    // two spaces. snprintf keeps within the buffer whatever the time.
    std::snprintf(time, sizeof time, "%9.3f  ", event.time);
    return time + what(start, event);
}

void CoursePrinter::matchStarted(const MatchStart& start) {
    // Copied, because the events that follow are worded from it after this call has returned.
    start_ = start;
    // Counts up before printing, so the first match is number 1.
    out_ << describeStart(++match_, start) << '\n';
}

void CoursePrinter::matchEvent(const MatchEvent& event) { out_ << describeEvent(start_, event) << '\n'; }

}  // namespace parvanta::sim
