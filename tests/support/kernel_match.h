// A whole match played on the bare match state, no screen: computer seats
// from their script, the other seats by a seeded player who rolls fair dice
// and picks one of his movable pawns at random. What comes back is the
// match's start and every input in order: enough to play it again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/random.h"
#include "rules/match_apply.h"
#include "rules/match_rules.h"

namespace parvanta::test {

struct KernelMatch {
    MatchState start;
    std::vector<MatchInput> inputs;
    std::string refusal;  // the input the state refused, which stopped the match early
};

inline KernelMatch playKernelMatch(MyGameMode mode, int seats, int players, std::uint64_t seed, std::size_t maxInputs = 40000) {
    RandomSource random(seed);
    ComputerScript script;
    for (int i = 0; i < 100; ++i) {
        script.dice.push_back(random.range(1, 7));
        script.delays.push_back(random.rangeInclusive(1.0f, 3.0f));
    }
    std::vector<std::string> ids;
    std::vector<bool> computer;
    for (int i = 0; i < seats; ++i) {
        const bool bot = i >= players;
        ids.push_back(bot ? "_BOT" + std::to_string(i) : "Player" + std::to_string(i));
        computer.push_back(bot);
    }
    KernelMatch match{newMatchState(mode, 300, ids, computer, random.range(0, seats), script), {}, {}};
    MatchState state = match.start;
    MatchFacts facts;
    bool stuck = false;
    auto play = [&](const MatchInput& input) {
        const ApplyResult result = apply(state, input, facts);
        if (result) match.inputs.push_back(input);
        else stuck = true, match.refusal = describeInput(input) + ": " + result.refusal;
        facts.clear();
    };
    play({InputKind::Begin});
    while (!stuck && state.phase != TurnPhase::Finished && match.inputs.size() < maxInputs) {
        ComputerStep step;
        if (nextComputerStep(state, step)) {
            play(step.input);
            continue;
        }
        const int seat = state.current;
        if (playingSeats(state) == 1) {
            // The last one playing: his own device places him.
            for (int i = 0; i < seats; ++i)
                if (state.seats[static_cast<std::size_t>(i)].status == SeatStatus::Playing) play({InputKind::Finish, i});
        } else if (state.phase == TurnPhase::Roll) {
            play({InputKind::Roll, seat, -1, random.range(1, 7)});
        } else if (state.phase == TurnPhase::Move) {
            const std::vector<int> movable = pawnsOf(movablePawns(state, state.roll));
            play({InputKind::Move, seat, movable[static_cast<std::size_t>(random.range(0, static_cast<int>(movable.size())))], state.roll});
        } else {
            play({InputKind::EndTurn, seat});
        }
    }
    return match;
}

// Every fact as one line of text, for comparing two runs.
inline std::string factsText(const MatchFacts& facts) {
    std::string text;
    for (const MatchFact& f : facts)
        text += std::to_string(static_cast<int>(f.kind)) + " " + std::to_string(f.seat) + " " + std::to_string(f.pawn) + " " +
                std::to_string(f.value) + " " + std::to_string(f.from) + " " + std::to_string(f.to) + " " +
                std::to_string(f.otherSeat) + " " + std::to_string(f.otherPawn) + " " + std::to_string(f.place) + " " +
                std::to_string(f.pawnMask) + " " + std::to_string(f.playing) + " " + std::to_string(f.input) + "\n";
    return text;
}

}  // namespace parvanta::test
