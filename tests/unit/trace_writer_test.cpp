// The simulator's replay trace and run statistics, fed with hand-made journal
// facts. The tool's sources are not part of the core library, so the test
// reaches them by path; the parts tested here are header-only.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "../../tools/sim/match_stats.h"
#include "../../tools/sim/trace_writer.h"

namespace parvanta::sim {
namespace {

// The trace tests and the statistics tests share this start, so a change here moves expected
// strings in both. Seat 0 is the computer on slot 2 and seat 1 is the local player, because mySeat
// is 1; the tally labels winners by that difference.
MatchStart twoSeatStart() {
    MatchStart start;
    start.mode = 1;
    start.type = 0;
    start.fee = 300;
    start.firstSeat = 1;
    start.mySeat = 1;
    start.seats = {SeatInfo{"_BOT0", true, 2, {26, 27, 28}}, SeatInfo{"Guest123456", false, 0, {0, 1, 2}}};
    start.protectedSquares = {0, 8};
    start.botDiceValues = {6, 1};
    start.botDelays = {0.5f, 1.3f};
    return start;
}

// The fixed time 12.5 must come out as "t":12.500, with three decimals. Fields not set here keep
// the defaults of MatchEvent, so a case fills in what its own kind writes.
MatchEvent event(MatchEventKind kind, int seat) {
    MatchEvent e{kind};
    e.time = 12.5;
    e.seat = seat;
    return e;
}

// The whole line is compared, so the order of the fields counts as well as their values. The
// numeric mode 1 is written as "Master" and type 0 as "TwoPlayer", while the seat number comes
// from the position in the seats list.
TEST(TraceWriter, StartLineNamesModeSeatsPathsAndComputerScript) {
    EXPECT_EQ(traceStartLine(1, twoSeatStart()),
              R"({"match":1,"type":"start","mode":"Master","table":"TwoPlayer","fee":300,"firstSeat":1,"mySeat":1,)"
              R"("seats":[{"seat":0,"id":"_BOT0","computer":true,"slot":2,"path":[26,27,28]},)"
              R"({"seat":1,"id":"Guest123456","computer":false,"slot":0,"path":[0,1,2]}],)"
              R"("protectedSquares":[0,8],"botDiceValues":[6,1],"botDelays":[0.5,1.3]})");
}

TEST(TraceWriter, EachEventKindWritesItsOwnFields) {
    MatchEvent movable = event(MatchEventKind::Movable, 0);
    movable.value = 6;
    movable.pawns = {0, 3};
    MatchEvent move = event(MatchEventKind::Move, 1);
    move.pawn = 2;
    move.value = 6;
    move.from = -1, move.to = 0, move.fromSquare = -1, move.toSquare = 13, move.otherPawn = -1;
    MatchEvent capture = event(MatchEventKind::Capture, 1);
    capture.pawn = 2, capture.otherSeat = 0, capture.otherPawn = 3, capture.toSquare = 20;
    MatchEvent joint = event(MatchEventKind::JointFormed, 1);
    joint.pawn = 2, joint.otherPawn = 1, joint.toSquare = 21;
    // Copying the joint event leaves the kind as the single difference, so the two expected lines
    // may differ in their type name and nowhere else.
    MatchEvent dissolved = joint;
    dissolved.kind = MatchEventKind::JointDissolved;
    MatchEvent placed = event(MatchEventKind::SeatPlaced, 0);
    placed.place = 2;
    MatchEvent passed = event(MatchEventKind::TurnPassed, 3);
    passed.otherSeat = 0;
    MatchEvent roll = event(MatchEventKind::Roll, 1);
    roll.value = 4;
    MatchEvent home = event(MatchEventKind::PawnHome, 1);
    home.pawn = 0;

    const std::string head = R"({"match":2,"type":)";
    // One event field can go by different names: value is "value" in a roll but "steps" in a move,
    // and otherPawn is "partner" in a move or joint but "victimPawn" in a capture. A move writes
    // its -1 entries as numbers, whereas the results line has no seat at all.
    const std::vector<std::pair<MatchEvent, std::string>> cases = {
        {event(MatchEventKind::TurnStarted, 1), R"("turn","t":12.500,"seat":1})"},
        {roll, R"("roll","t":12.500,"seat":1,"value":4})"},
        {movable, R"("movable","t":12.500,"seat":0,"value":6,"pawns":[0,3]})"},
        {move, R"("move","t":12.500,"seat":1,"pawn":2,"steps":6,"from":-1,"to":0,"fromSquare":-1,"toSquare":13,)"
                 R"("partner":-1})"},
        {capture, R"("capture","t":12.500,"seat":1,"pawn":2,"victimSeat":0,"victimPawn":3,"square":20})"},
        {joint, R"("jointFormed","t":12.500,"seat":1,"pawn":2,"partner":1,"square":21})"},
        {dissolved, R"("jointDissolved","t":12.500,"seat":1,"pawn":2,"partner":1,"square":21})"},
        {home, R"("home","t":12.500,"seat":1,"pawn":0})"},
        {placed, R"("placed","t":12.500,"seat":0,"place":2})"},
        {event(MatchEventKind::SeatGone, 2), R"("gone","t":12.500,"seat":2})"},
        {passed, R"("turnPassed","t":12.500,"seat":3,"next":0})"},
        {event(MatchEventKind::ResultsShown, -1), R"("results","t":12.500})"},
    };
    for (const auto& [e, tail] : cases) EXPECT_EQ(traceEventLine(2, e), head + tail);
}

TEST(TraceWriter, TextsAreEscapedAndFloatsReadBackExactly) {
    MatchStart start = twoSeatStart();
    start.seats[1].id = "a\"b\\c\n\x01";
    EXPECT_NE(traceStartLine(1, start).find(R"("id":"a\"b\\c\n\u0001")"), std::string::npos);

    // Equality is exact on purpose: the text must parse back to the very same float, or a replay
    // would start from other values. The literal 0.123456789f has more digits than a float keeps,
    // so the text has to return the rounded float, not the literal.
    for (float value : {0.1f, 1.3f, 2.0f, 0.123456789f, 3.4e-7f, 12345.678f}) {
        const std::string text = floatText(value);
        EXPECT_EQ(std::strtof(text.c_str(), nullptr), value) << text;
        EXPECT_EQ(text.find(','), std::string::npos) << "a locale must not change the decimal mark";
    }
    // The nearest float to 1.3 is about 1.29999995, so this asks for the short text that still
    // reads back exactly.
    EXPECT_EQ(floatText(1.3f), "1.3");
}

TEST(TraceWriter, NumbersMatchesInTheOrderPlayedAndDropsFactsBeforeAnyStart) {
    std::ostringstream out;
    TraceWriter writer(out);
    // A fact before the first start has no match number to carry, so it must leave no line; the
    // first line expected below is the start of match 1.
    writer.matchEvent(event(MatchEventKind::Roll, 0));  // no match yet
    writer.matchStarted(twoSeatStart());
    writer.matchEvent(event(MatchEventKind::TurnStarted, 1));
    writer.matchStarted(twoSeatStart());
    writer.matchEvent(event(MatchEventKind::ResultsShown, -1));

    std::istringstream lines(out.str());
    std::vector<std::string> heads;
    // In {"match":1,"type":"start", the comma before "type" is at index 10. Searching from 11
    // skips it and finds the comma after the type, so the head ends there. This holds while the
    // match number has one digit.
    for (std::string line; std::getline(lines, line);) heads.push_back(line.substr(0, line.find(",\"", 11)));
    EXPECT_EQ(heads, (std::vector<std::string>{R"({"match":1,"type":"start")", R"({"match":1,"type":"turn")",
                                                R"({"match":2,"type":"start")", R"({"match":2,"type":"results")"}));
    EXPECT_EQ(writer.matches(), 2);
}

// Plays the facts of one match into a tally and returns what it contributes.
MatchRecord tallied(const MatchStart& start, const std::vector<MatchEvent>& events, double wallMs) {
    // The start goes in first because it tells the tally who sits where; the label of the winner
    // depends on it.
    MatchTally tally;
    tally.matchStarted(start);
    for (const MatchEvent& e : events) tally.matchEvent(e);
    MatchRecord record;
    record.rolls = tally.rolls();
    record.winnerSeat = tally.winnerSeat();
    // The local player's seat gives "you", a computer seat gives its id, and a match where nobody
    // was placed first gives "none".
    record.winnerLabel = tally.playerLabel(record.winnerSeat);
    record.wallMs = wallMs;
    return record;
}

MatchEvent placedAt(int seat, int place) {
    MatchEvent e = event(MatchEventKind::SeatPlaced, seat);
    e.place = place;
    return e;
}

TEST(RunStats, CountsRollsWinsByPlayerAndSeatAndEndsWithTheSummaryLine) {
    const MatchStart start = twoSeatStart();  // seat 1 is the local player
    const MatchEvent roll = event(MatchEventKind::Roll, 0);
    // The four matches have 3, 1, 2 and 0 rolls, so the average is 6 / 4 = 1.50, and 2 + 4 + 6 + 0
    // milliseconds give a mean of 3.000.
    RunStats stats;
    // A seat placed twice keeps its first place.
    stats.add(tallied(start, {roll, roll, roll, placedAt(1, 1), placedAt(0, 2), placedAt(1, 2)}, 2.0));
    stats.add(tallied(start, {roll, placedAt(0, 1), placedAt(1, 2)}, 4.0));
    stats.add(tallied(start, {roll, roll}, 6.0));  // nobody placed
    // A failed match still counts as a match, and its winner still counts too: that is the second
    // win of _BOT0 and of seat 0. The flag adds one to the failures.
    MatchRecord failed = tallied(start, {placedAt(0, 1)}, 0.0);
    failed.failed = true;
    stats.add(failed);

    EXPECT_EQ(stats.winsOf("you"), 1);
    EXPECT_EQ(stats.winsOf("_BOT0"), 2);
    EXPECT_EQ(stats.winsOf("none"), 1);
    EXPECT_EQ(stats.winsOfSeat(0), 2);
    EXPECT_EQ(stats.winsOfSeat(1), 1);

    std::ostringstream out;
    stats.write(out);
    EXPECT_EQ(out.str(),
              "average rolls per match: 1.50\n"
              "wins by player: you=1 _BOT0=2 none=1\n"
              "wins by seat: 0=2 1=1\n"
              "matches=4 failures=1 mean_ms=3.000\n");
}

// With no match added, the mean has nothing to divide by and must still print as 0.000.
TEST(RunStats, ARunFailureOutsideAnyMatchCountsNoMatch) {
    RunStats stats;
    stats.addRunFailure();
    std::ostringstream out;
    stats.write(out);
    const std::string text = out.str();
    // The text ends in a newline, so the search starts one character before it and finds the
    // newline that closes the line above. What follows is the last line.
    EXPECT_EQ(text.substr(text.rfind('\n', text.size() - 2) + 1), "matches=0 failures=1 mean_ms=0.000\n");
}

}  // namespace
}  // namespace parvanta::sim
