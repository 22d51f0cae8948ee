// Lockstep by state: received inputs wait for their seat's turn, computer
// seats are played through at once meanwhile, inputs that can never apply
// are refused, and a digest that differs is reported once.
#include <gtest/gtest.h>

#include "match/match_lockstep.h"
#include "platform/device.h"
#include "rules/match_rules.h"

using namespace parvanta;

namespace {

// Seats: "A" 0 (this device), "_BOT1" 1, "Z" 2 (another device); A begins.
MatchLockstep table() {
    // Only seat 1 is marked as a computer, and its script repeats the same values, so its turn
    // comes out alike in each test.
    MatchState state = newMatchState(MyGameMode::Classic, 300, {"A", "_BOT1", "Z"}, {false, true, false}, 0,
                                     ComputerScript{std::vector<int>(100, 2), std::vector<float>(100, 1.0f)});
    MatchLockstep lockstep(std::move(state), true);
    MatchFacts facts;
    // Begin is applied here and its facts are dropped with the local variable, so a test starts on
    // seat 0's turn with an empty list of its own.
    EXPECT_TRUE(lockstep.applyLocal({InputKind::Begin}, facts));
    return lockstep;
}

// Only the seat is fixed. The two zeros are the turn and digest, which matter for digest messages
// and not for inputs.
ReceivedInput fromZ(InputKind kind, int pawn = -1, int value = 0) {
    return {ReceivedInput::Kind::Input, {kind, 2, pawn, value}, 0, 0, "message from Z"};
}

// The order of the members matters: scope refers to device, so it is built after it and destroyed
// before it. Each test creates this before its table.
struct DeviceScope {
    Device device{DeviceOptions{.name = "lockstep-test", .seed = 1}};
    Device::Scope scope{device};
};

}  // namespace

TEST(MatchLockstep, AReceivedRollWaitsForItsSeatAndComputerSeatsPlayOnMeanwhile) {
    DeviceScope here;
    MatchLockstep lockstep = table();
    MatchFacts facts;
    // Seat 0 is to move, so seat 2's roll is early but still possible later: it is kept and leaves
    // no facts.
    lockstep.receive(fromZ(InputKind::Roll, -1, 3), facts);
    EXPECT_EQ(lockstep.waiting(), 1u) << "this device's own player is still to play";
    EXPECT_TRUE(facts.empty());

    ASSERT_TRUE(lockstep.applyLocal({InputKind::Roll, 0, -1, 4}, facts));  // nothing can leave the yard
    ASSERT_TRUE(lockstep.applyLocal({InputKind::EndTurn, 0}, facts));
    lockstep.drain(facts);
    // The computer seat's whole turn is played at once from the script, then Z's roll applies.
    EXPECT_EQ(lockstep.waiting(), 0u);
    EXPECT_EQ(lockstep.state().current, 2);
    // The 3 is the value sent from Z; the script's rolls are 2, so this also shows that the last
    // roll was not the computer's.
    EXPECT_EQ(lockstep.state().roll, 3);
    EXPECT_EQ(lockstep.state().botCounter, 1) << "the computer rolled once from the script";
    EXPECT_EQ(facts.back().kind, FactKind::TurnOver) << "Z's roll of 3 moves nothing";
}

TEST(MatchLockstep, InputsThatCanNeverApplyAreRefusedAndTheQueueIsBounded) {
    DeviceScope here;
    MatchLockstep lockstep = table();
    MatchFacts facts;
    // A leave takes effect although it is seat 0's turn, and with seat 2 gone its roll has no turn
    // left to wait for.
    lockstep.receive({ReceivedInput::Kind::Input, {InputKind::Leave, 2}, 0, 0, "Z left"}, facts);
    lockstep.receive(fromZ(InputKind::Roll, -1, 6), facts);
    EXPECT_EQ(lockstep.waiting(), 0u) << "a roll for a seat that left is refused, not kept";
    EXPECT_TRUE(here.device.log().contains("can never apply"));

    // Seat 1 is still in the match, so its rolls are kept as early, unlike the one above. Five
    // more than the limit are sent, and the queue must stop at the limit.
    for (std::size_t i = 0; i < MatchLockstep::kMaxWaiting + 5; ++i)
        lockstep.receive({ReceivedInput::Kind::Input, {InputKind::Roll, 1, -1, 2}, 0, 0, "early"}, facts);
    EXPECT_EQ(lockstep.waiting(), MatchLockstep::kMaxWaiting);
    EXPECT_EQ(lockstep.state().current, 0) << "nothing was applied early because the queue was full";
}

TEST(MatchLockstep, ADigestThatDiffersIsReportedOnceWithTheTurn) {
    DeviceScope here;
    MatchLockstep lockstep = table();
    int reports = 0, reportedTurn = -1;
    lockstep.onDesync = [&](int turn, int, std::uint64_t, std::uint64_t) { ++reports, reportedTurn = turn; };
    MatchFacts facts;
    ASSERT_TRUE(lockstep.applyLocal({InputKind::Roll, 0, -1, 4}, facts));
    ASSERT_TRUE(lockstep.applyLocal({InputKind::EndTurn, 0}, facts));
    // Turn 1 is finished once seat 0's EndTurn is applied, so its digest is there to compare with.
    // Taking it from the lockstep itself gives a message that surely agrees.
    const std::uint64_t mine = lockstep.digestAfter(1);
    ASSERT_NE(mine, 0u);
    lockstep.receive({ReceivedInput::Kind::Digest, {InputKind::EndTurn, 2}, 1, mine, "digest"}, facts);
    EXPECT_EQ(reports, 0) << "the same digest";
    // Flipping one bit gives a digest that surely differs, and the next line flips another bit.
    // Two different mismatches for the same turn must still make one report.
    lockstep.receive({ReceivedInput::Kind::Digest, {InputKind::EndTurn, 2}, 1, mine ^ 1, "digest"}, facts);
    lockstep.receive({ReceivedInput::Kind::Digest, {InputKind::EndTurn, 2}, 1, mine ^ 2, "digest"}, facts);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(reportedTurn, 1);
    EXPECT_TRUE(here.device.log().contains("Desync after turn 1"));
}
