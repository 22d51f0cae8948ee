// The match state is a function of its inputs: played again, or saved in
// mid-match and restored, it gives the same facts and the same digests.
#include <gtest/gtest.h>

#include "rules/match_serial.h"
#include "support/kernel_match.h"

using namespace parvanta;
using parvanta::test::factsText;
using parvanta::test::KernelMatch;
using parvanta::test::playKernelMatch;

namespace {

// What one run leaves behind for comparison. When the run starts at input n, digests[0] is the
// state after input n, not after input 0.
struct Replay {
    std::string facts;
    std::vector<std::uint64_t> digests;  // after every input
    std::string finalText;
};

// The state is taken by value, so the caller's start state stays untouched and can be replayed
// again.
Replay replay(MatchState state, const std::vector<MatchInput>& inputs, std::size_t from = 0) {
    Replay run;
    // The squares are rebuilt before the first input is applied, as for each state in these tests
    // that is played on, whether it comes from a start state or from a restore.
    rebuildSquares(state);
    MatchFacts facts;
    for (std::size_t i = from; i < inputs.size(); ++i) {
        // A refused input fails the test but does not stop the loop, and its digest is still
        // added, so digests keep one entry per input and two runs stay comparable by index.
        EXPECT_TRUE(apply(state, inputs[i], facts)) << "input " << i << " (" << describeInput(inputs[i]) << ")";
        run.digests.push_back(matchStateDigest(state));
    }
    run.facts = factsText(facts);
    run.finalText = matchStateText(state);
    return run;
}

}  // namespace

TEST(MatchDeterminism, TheSameInputsGiveTheSameMatchAndASavedStatePlaysOnAlike) {
    const MyGameMode modes[] = {MyGameMode::Classic, MyGameMode::Master, MyGameMode::Quick};
    for (MyGameMode mode : modes)
        for (int seats = 2; seats <= 4; ++seats) {
            const std::string label = std::string(modeName(mode)) + " " + std::to_string(seats) + " seats";
            const KernelMatch match = playKernelMatch(mode, seats, 2, 1000 + static_cast<std::uint64_t>(seats));
            // With at least 51 inputs the cut below leaves 25 or more on either side, so both
            // halves hold real play.
            ASSERT_GT(match.inputs.size(), 50u) << label;
            EXPECT_EQ(match.refusal, "") << label;
            const Replay first = replay(match.start, match.inputs);
            const Replay again = replay(match.start, match.inputs);
            EXPECT_EQ(first.facts, again.facts) << label;
            EXPECT_EQ(first.digests, again.digests) << label;

            // Saved half-way (as text, the way a running match is kept) and
            // restored: the rest of the match is the same to the byte.
            MatchState half = match.start;
            rebuildSquares(half);
            MatchFacts ignored;
            // Rounded down: of 101 inputs, 0 to 49 are applied here and 50 to 100 are left for the
            // restored state.
            const std::size_t cut = match.inputs.size() / 2;
            for (std::size_t i = 0; i < cut; ++i) apply(half, match.inputs[i], ignored);
            const std::string saved = matchStateText(half);
            std::string why;
            const std::optional<MatchState> restored = restoreMatchState(saved, &why);
            ASSERT_TRUE(restored) << label << ": " << why;
            // Writing the restored state again must give the same text, and its digest must match
            // the live state's, before any further input could hide a difference.
            EXPECT_EQ(matchStateText(*restored), saved) << label;
            EXPECT_EQ(matchStateDigest(*restored), matchStateDigest(half)) << label;
            const Replay rest = replay(*restored, match.inputs, cut);
            EXPECT_EQ(rest.finalText, first.finalText) << label;
            // The full run's digests from index cut on are those after the restore. With 101
            // inputs and a cut of 50, both sides hold 51 entries.
            EXPECT_EQ(rest.digests, std::vector<std::uint64_t>(first.digests.begin() + static_cast<long>(cut), first.digests.end())) << label;
            const std::size_t tail = first.facts.find(" " + std::to_string(cut + 1) + "\n");
            ASSERT_NE(tail, std::string::npos);
            // The resumed run starts with empty facts, so its text must equal the end of the full
            // run's text. The size test comes first because the unsigned subtraction would wrap if
            // the resumed text were longer.
            EXPECT_TRUE(first.facts.size() >= rest.facts.size() && first.facts.compare(first.facts.size() - rest.facts.size(), rest.facts.size(), rest.facts) == 0)
                << label << ": the facts after the restore differ";
        }
}

TEST(MatchDeterminism, AForeignOrDamagedSaveIsRefusedWithItsReason) {
    const KernelMatch match = playKernelMatch(MyGameMode::Master, 4, 1, 77, 300);
    MatchState state = match.start;
    rebuildSquares(state);
    MatchFacts facts;
    for (const MatchInput& input : match.inputs) apply(state, input, facts);
    const std::string good = matchStateText(state);
    // The undamaged text has to restore; otherwise the refusals below would prove nothing about
    // the damage.
    ASSERT_TRUE(restoreMatchState(good));

    // Changes the first match only. If the pattern is not in the text, the expectation fails here
    // and names it, instead of letting a case run on undamaged text.
    auto replaced = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
    // Each case spoils one thing and leaves the rest readable. " at=5" would become " at=99 x=5",
    // with the old value kept under another key, and the id claims 900 characters where Player0
    // has 7.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"another header", replaced("parvanta-match 1", "parvanta-match 9")},
        {"cut short", good.substr(0, good.size() / 2)},
        {"bytes after the end", good + "x"},
        {"a pawn off its path", replaced(" at=", " at=99 x=")},
        {"too many seats", replaced(" seats=4", " seats=9")},
        {"a number that is no number", replaced(" fee=300", " fee=3o0")},
        {"an id longer than its length", replaced(" id=7:Player0", " id=900:Player0")},
        {"a roll out of 1..6", replaced(" d=", " d=7 d=")},
    };
    for (const auto& [name, text] : cases) {
        std::string why;
        EXPECT_FALSE(restoreMatchState(text, &why)) << name;
        EXPECT_FALSE(why.empty()) << name;
    }
    // Two pawns of a joint must point at each other.
    MatchState broken = state;
    // Pawn 0 carries 1, but pawn 1 carries 2 instead of 0, so the link is not mutual. The text is
    // written from the struct itself and is well formed, which leaves the joint rule to refuse it;
    // hence the search for that word in the reason.
    broken.seats[0].pawns[0] = PawnState{10, 1, true, 1};
    broken.seats[0].pawns[1] = PawnState{10, 2, false, 2};
    std::string why;
    EXPECT_FALSE(restoreMatchState(matchStateText(broken), &why));
    EXPECT_NE(why.find("joint"), std::string::npos) << why;
}

// The same match on every platform: a digest written down once, checked by
// the native build and the WebAssembly build alike. (A change to the state's
// serialization changes it: write the new one down then.)
TEST(MatchDeterminism, AMatchEndsInTheSameStateOnEveryPlatform) {
    const KernelMatch match = playKernelMatch(MyGameMode::Master, 4, 2, 2024);
    const Replay run = replay(match.start, match.inputs);
    // The digest is taken from the restored state, so reading the text back is covered along with
    // playing and writing.
    const std::optional<MatchState> final = restoreMatchState(run.finalText);
    ASSERT_TRUE(final);
    // The value belongs to exactly these arguments of playKernelMatch; other seats, mode or
    // numbers make another match.
    EXPECT_EQ(digestHex(matchStateDigest(*final)), "572fa23bf37827a5");
}
