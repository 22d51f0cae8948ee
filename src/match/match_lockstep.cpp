/*
 * Applies local and received inputs to one match state and compares turn digests. Local inputs go
 * straight to the rules, while received ones pass through a first-in, first-out queue whose front
 * entry alone is judged by readiness(). drain() works that queue until it is empty or its front
 * must wait, playing computer steps to bring the state forward. Each successful apply is followed
 * by afterApplied(), which records the digests that check() later looks up.
 */
#include "match/match_lockstep.h"

#include "platform/log.h"
#include "rules/match_rules.h"
#include "rules/match_serial.h"

namespace parvanta {

MatchLockstep::MatchLockstep(MatchState state, bool keepDigests) : state_(std::move(state)), keepDigests_(keepDigests) {
    rebuildSquares(state_);
}

void MatchLockstep::adoptMode(MyGameMode mode) {
    // A repeat of the current mode is harmless at any time; only a real change is refused once
    // play has begun.
    if (state_.mode == mode) return;
    if (state_.phase != TurnPhase::Waiting) {
        logError(std::string("The match is played as ") + modeName(state_.mode) + "; a change to " + modeName(mode) + " is refused");
        return;
    }
    state_.mode = mode;
    // The home lock follows from the mode, so both must change together.
    state_.homeLock = mode == MyGameMode::Master || mode == MyGameMode::Quick;
}

ApplyResult MatchLockstep::applyLocal(const MatchInput& input, MatchFacts& facts) {
    // apply() changes the state in place, so the turn is noted first to tell afterwards whether it
    // was passed on. This method leaves the queue alone; the caller drains it.
    const int turnBefore = state_.turn;
    ApplyResult result = apply(state_, input, facts);
    if (!result) {
        logWarning("Match input refused (" + describeInput(input) + "): " + result.refusal);
        return result;
    }
    afterApplied(turnBefore);
    return result;
}

void MatchLockstep::receive(ReceivedInput input, MatchFacts& facts) {
    if (waiting_.size() >= kMaxWaiting) {
        logError("Match message refused: " + std::to_string(waiting_.size()) + " received messages wait already (" + input.what + ")");
        return;
    }
    waiting_.push_back(std::move(input));
    drain(facts);
}

MatchLockstep::Readiness MatchLockstep::readiness(const ReceivedInput& received) const {
    if (received.kind == ReceivedInput::Kind::Digest) {
        // A digest for a turn already passed can still be checked, because the lookup is by turn
        // number, not against the present state. At turn 12, a digest for 11 is ready and one for
        // 13 waits.
        if (state_.turn >= received.turn) return Readiness::Now;
        return state_.phase == TurnPhase::Finished ? Readiness::Never : Readiness::Wait;
    }
    const MatchInput& input = received.input;
    // A player's device says he is placed after the rules placed him here
    // already (his last pawn came home): nothing to do.
    if (input.kind == InputKind::Finish && input.seat >= 0 && input.seat < static_cast<int>(state_.seats.size()) &&
        state_.seats[static_cast<std::size_t>(input.seat)].status == SeatStatus::Placed)
        return Readiness::Known;
    // Leaving and finishing do not depend on whose turn it is, so they are tested before the turn
    // rules below and left to apply() to accept or refuse.
    if (input.kind == InputKind::Leave || input.kind == InputKind::Finish) return Readiness::Now;
    if (state_.phase == TurnPhase::Finished) return Readiness::Never;
    if (input.seat < 0 || input.seat >= static_cast<int>(state_.seats.size())) return Readiness::Never;
    if (state_.seats[static_cast<std::size_t>(input.seat)].status != SeatStatus::Playing) return Readiness::Never;
    // The seat still plays but its turn has not come, so the input stays at the front and holds
    // back all entries behind it.
    if (state_.phase == TurnPhase::Waiting || state_.current != input.seat) return Readiness::Wait;
    return Readiness::Now;
}

void MatchLockstep::drain(MatchFacts& facts) {
    // Each pass applies one input; a match has far fewer computer steps
    // between two received inputs than this bound.
    for (int guard = 0; guard < 100000 && !waiting_.empty(); ++guard) {
        ReceivedInput& front = waiting_.front();
        switch (readiness(front)) {
            case Readiness::Now: {
                // The entry is moved out before the pop destroys it, and popped before it is
                // applied, so a refused input cannot block the queue.
                const ReceivedInput taken = std::move(front);
                waiting_.pop_front();
                waitLogged_ = false;
                if (taken.kind == ReceivedInput::Kind::Digest) {
                    check(taken);
                    continue;
                }
                const int turnBefore = state_.turn;
                const ApplyResult result = apply(state_, taken.input, facts);
                if (!result) {
                    logWarning(taken.what + " refused: " + result.refusal);
                    continue;
                }
                afterApplied(turnBefore);
                continue;
            }
            case Readiness::Known:
                waiting_.pop_front();
                continue;
            case Readiness::Never:
                logWarning(front.what + " refused: it can never apply (seat " + std::to_string(front.input.seat) +
                           " does not play, or the match is over)");
                waiting_.pop_front();
                continue;
            case Readiness::Wait:
                // If a computer seat can step, the same front entry is judged again on the next
                // pass. Otherwise only another input can help, and the queue is left as it is
                // until the next drain.
                if (applyComputerStep(facts)) continue;
                // Later drains that find the same entry still waiting stay silent; the flag is
                // cleared when a ready entry is taken.
                if (!waitLogged_) {
                    logInfo(front.what + " waits: seat " + std::to_string(state_.current) + " plays");
                    waitLogged_ = true;
                }
                return;
        }
    }
}

bool MatchLockstep::applyComputerStep(MatchFacts& facts) {
    ComputerStep step;
    if (!nextComputerStep(state_, step)) return false;
    const int turnBefore = state_.turn;
    // A refused step counts as no progress, which makes drain() stop instead of trying it again.
    if (!apply(state_, step.input, facts)) return false;
    afterApplied(turnBefore);
    return true;
}

void MatchLockstep::afterApplied(int turnBefore) {
    if (!keepDigests_ || state_.turn == turnBefore) return;
    // The digest is stored under the new turn number: an input that takes the turn from 4 to 5
    // stores it under 5. Past 64 entries the oldest go first.
    digests_.emplace_back(state_.turn, matchStateDigest(state_));
    while (digests_.size() > kDigestsKept) digests_.pop_front();
}

std::uint64_t MatchLockstep::digestAfter(int turn) const {
    for (const auto& [kept, digest] : digests_)
        if (kept == turn) return digest;
    return 0;
}

void MatchLockstep::check(const ReceivedInput& received) {
    const std::uint64_t mine = digestAfter(received.turn);
    // Zero means no digest is kept for that turn, so there is nothing to compare. After the first
    // difference later ones are ignored, since the flag stays set for the life of this lockstep.
    if (mine == 0 || mine == received.digest || desynced_) return;
    desynced_ = true;
    logError("Desync after turn " + std::to_string(received.turn) + ": this device's digest is " + digestHex(mine) + ", seat " +
             std::to_string(received.input.seat) + "'s device has " + digestHex(received.digest) + "; this device's state:\n" +
             matchStateText(state_));
    if (onDesync) onDesync(received.turn, received.input.seat, mine, received.digest);
}

}  // namespace parvanta
