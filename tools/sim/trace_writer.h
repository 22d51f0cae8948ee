// The replay trace: every fact the match journal reports, one JSON object per
// line, so that a match can be checked decision by decision against the
// rules without running it again. The format is described in docs/trace.md;
// keep the two in step.
#pragma once

#include <ostream>
#include <string>

#include "match/match_journal.h"
#include "rules/game_modes.h"
#include "rules/match_serial.h"
#include "json_line.h"

namespace parvanta::sim {

// The name an event kind carries in the trace's "type" field.
inline const char* traceTypeName(MatchEventKind kind) {
    switch (kind) {
        case MatchEventKind::TurnStarted: return "turn";
        case MatchEventKind::Roll: return "roll";
        case MatchEventKind::Movable: return "movable";
        case MatchEventKind::Move: return "move";
        case MatchEventKind::Capture: return "capture";
        case MatchEventKind::JointFormed: return "jointFormed";
        case MatchEventKind::JointDissolved: return "jointDissolved";
        case MatchEventKind::PawnHome: return "home";
        case MatchEventKind::SeatPlaced: return "placed";
        case MatchEventKind::SeatGone: return "gone";
        case MatchEventKind::TurnPassed: return "turnPassed";
        case MatchEventKind::ResultsShown: return "results";
        case MatchEventKind::Desync: return "desync";
    }
    return "unknown";
}

// Mode values outside the enum are written as the number alone: the trace
// reports what the match said, it does not correct it.
inline std::string traceModeName(int mode) {
    if (mode >= 0 && mode <= 2) return modeName(static_cast<MyGameMode>(mode));
    return std::to_string(mode);
}
inline std::string traceTableName(int type) {
    if (type >= 0 && type <= 2) return typeName(static_cast<MyGameType>(type));
    return std::to_string(type);
}

inline std::string traceStartLine(int match, const MatchStart& start) {
    std::vector<JsonLine> seats;
    for (std::size_t i = 0; i < start.seats.size(); ++i) {
        const SeatInfo& seat = start.seats[i];
        seats.push_back(JsonLine()
                            .field("seat", static_cast<int>(i))
                            .field("id", seat.id)
                            .field("computer", seat.isBot)
                            .field("slot", seat.slot)
                            .ints("path", seat.pathSquares));
    }
    return JsonLine()
        .field("match", match)
        .field("type", "start")
        .field("mode", traceModeName(start.mode))
        .field("table", traceTableName(start.type))
        .field("fee", start.fee)
        .field("firstSeat", start.firstSeat)
        .field("mySeat", start.mySeat)
        .objects("seats", seats)
        .ints("protectedSquares", start.protectedSquares)
        .ints("botDiceValues", start.botDiceValues)
        .floats("botDelays", start.botDelays)
        .str();
}

inline std::string traceEventLine(int match, const MatchEvent& event) {
    JsonLine line;
    line.field("match", match).field("type", traceTypeName(event.kind)).seconds("t", event.time);
    switch (event.kind) {
        case MatchEventKind::TurnStarted:
        case MatchEventKind::SeatGone:
            line.field("seat", event.seat);
            break;
        case MatchEventKind::Roll:
            line.field("seat", event.seat).field("value", event.value);
            break;
        case MatchEventKind::Movable:
            line.field("seat", event.seat).field("value", event.value).ints("pawns", event.pawns);
            break;
        case MatchEventKind::Move:
            line.field("seat", event.seat)
                .field("pawn", event.pawn)
                .field("steps", event.value)
                .field("from", event.from)
                .field("to", event.to)
                .field("fromSquare", event.fromSquare)
                .field("toSquare", event.toSquare)
                .field("partner", event.otherPawn);
            break;
        case MatchEventKind::Capture:
            line.field("seat", event.seat)
                .field("pawn", event.pawn)
                .field("victimSeat", event.otherSeat)
                .field("victimPawn", event.otherPawn)
                .field("square", event.toSquare);
            break;
        case MatchEventKind::JointFormed:
        case MatchEventKind::JointDissolved:
            line.field("seat", event.seat)
                .field("pawn", event.pawn)
                .field("partner", event.otherPawn)
                .field("square", event.toSquare);
            break;
        case MatchEventKind::PawnHome:
            line.field("seat", event.seat).field("pawn", event.pawn);
            break;
        case MatchEventKind::SeatPlaced:
            line.field("seat", event.seat).field("place", event.place);
            break;
        case MatchEventKind::TurnPassed:
            line.field("seat", event.seat).field("next", event.otherSeat);
            break;
        case MatchEventKind::ResultsShown:
            break;
        case MatchEventKind::Desync:
            line.field("seat", event.seat)
                .field("turn", event.value)
                .field("mine", event.digests.size() > 0 ? digestHex(event.digests[0]) : "")
                .field("theirs", event.digests.size() > 1 ? digestHex(event.digests[1]) : "");
            break;
    }
    return line.str();
}

// Listens to one device's journal and writes its matches to a stream. Every
// line carries the match's number (1, 2, ... in the order played), so one
// file holds a whole run and each match is the lines from its "start" on.
class TraceWriter : public MatchListener {
public:
    explicit TraceWriter(std::ostream& out) : out_(out) {}

    void matchStarted(const MatchStart& start) override {
        ++match_;
        out_ << traceStartLine(match_, start) << '\n';
    }
    void matchEvent(const MatchEvent& event) override {
        if (match_ == 0) return;  // events before any start belong to no match
        out_ << traceEventLine(match_, event) << '\n';
    }

    int matches() const { return match_; }

private:
    std::ostream& out_;
    int match_ = 0;
};

}  // namespace parvanta::sim
