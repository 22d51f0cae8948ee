// Lockstep by state: one device's copy of the match and the inputs waiting
// to be applied to it.
//
// Inputs made on this device (a tap, its timer, a computer seat's step) are
// applied at once. Inputs received from other devices are applied in the
// order they arrived, each as soon as the state has reached the point the
// sender was at: the rules alone decide that (the seat a roll, a move or a
// turn end speaks for must be the one playing). While a received input
// waits for a computer seat's turn to end, the computer seats play at once
// from their shared script; nothing waits for the screen, which shows the
// facts afterwards at its own pace. An input that can never apply (its seat
// no longer plays, or the state refuses it when its turn has come) is
// refused with a log line; nothing is applied out of turn.
//
// Desync check: after every turn that is passed on, the digest of the state
// is kept for a while. A device that ends its player's turn sends the digest
// along; the others compare it with their own for the same turn, and a
// difference is reported once, with both digests and the state dumped.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "rules/match_apply.h"
#include "rules/match_state.h"

namespace parvanta {

// A received input, or a received digest to check.
struct ReceivedInput {
    enum class Kind : std::uint8_t { Input, Digest } kind = Kind::Input;
    MatchInput input;
    int turn = 0;              // Digest: the turn it was taken after
    std::uint64_t digest = 0;  // Digest
    std::string what;          // for the log: the message it came in
};

class MatchLockstep {
public:
    static constexpr std::size_t kMaxWaiting = 1024;
    static constexpr std::size_t kDigestsKept = 64;

    MatchLockstep() = default;
    explicit MatchLockstep(MatchState state, bool keepDigests = false);

    const MatchState& state() const { return state_; }
    // The rules of the match may still change before its first turn (a
    // guest learns them from the master); not after.
    void adoptMode(MyGameMode mode);

    // An input of this device. Refusals are logged and change nothing.
    ApplyResult applyLocal(const MatchInput& input, MatchFacts& facts);

    // Queues a received input (refused when too many wait) and applies what
    // can be applied now.
    void receive(ReceivedInput input, MatchFacts& facts);
    // Applies waiting inputs that the state has reached (after a local
    // input, say).
    void drain(MatchFacts& facts);
    std::size_t waiting() const { return waiting_.size(); }

    // The digest kept for a turn, or 0 when it is no longer (or not yet) kept.
    std::uint64_t digestAfter(int turn) const;

    // Called once per match, on the first digest that differs.
    std::function<void(int turn, int seat, std::uint64_t mine, std::uint64_t theirs)> onDesync;
    bool desynced() const { return desynced_; }

private:
    enum class Readiness { Now, Wait, Never, Known };
    Readiness readiness(const ReceivedInput& input) const;
    bool applyComputerStep(MatchFacts& facts);
    void afterApplied(int turnBefore);
    void check(const ReceivedInput& digest);

    MatchState state_;
    bool keepDigests_ = false;
    std::deque<ReceivedInput> waiting_;
    std::deque<std::pair<int, std::uint64_t>> digests_;
    bool desynced_ = false;
    bool waitLogged_ = false;
};

}  // namespace parvanta
