// Turn order, rolls, moves and landings, placing and leaving. The order of
// the steps here is the order of the facts, and the screen shows them in
// that order: change it only together with the screen and docs/trace.md.
#include "rules/match_apply.h"

#include <algorithm>

#include "rules/match_rules.h"

namespace parvanta {
namespace {

using Ref = std::uint8_t;

Ref refOf(int seat, int pawn) { return static_cast<Ref>(seat * kPawnsPerSeat + pawn); }
int seatOfRef(Ref ref) { return ref / kPawnsPerSeat; }
int pawnOfRef(Ref ref) { return ref % kPawnsPerSeat; }

class Applier {
public:
    Applier(MatchState& state, MatchFacts& facts) : s_(state), facts_(facts), input_(state.inputs + 1) {}

    ApplyResult run(const MatchInput& in) {
        if (const char* why = refusal(in))
            return {false, std::string(why) + " (seat " + std::to_string(s_.current) + " plays, roll " + std::to_string(s_.roll) + ")"};
        ++s_.inputs;
        switch (in.kind) {
            case InputKind::Begin: begin(); break;
            case InputKind::Roll: roll(in.value); break;
            case InputKind::ComputerRoll: computerRoll(); break;
            case InputKind::Move: move(in.pawn); break;
            case InputKind::ComputerMove: computerMove(); break;
            case InputKind::EndTurn:
            case InputKind::Timeout: passTurnFrom(s_.current, s_.current); break;
            case InputKind::Leave: leave(in.seat); break;
            case InputKind::Finish: place(in.seat); break;
        }
        return {true, {}};
    }

private:
    // --- whether the input fits the state

    // Why the state cannot take the input, or nullptr when it can. The
    // reasons are fixed texts: the common case builds nothing, and run()
    // adds the numbers when it refuses.
    const char* refusal(const MatchInput& in) const {
        if (s_.phase == TurnPhase::Finished) return "the match is over";
        if (in.kind == InputKind::Begin) return s_.phase == TurnPhase::Waiting ? nullptr : "the match has begun already";
        if (in.kind == InputKind::Leave || in.kind == InputKind::Finish) {
            if (in.seat < 0 || in.seat >= static_cast<int>(s_.seats.size())) return "no seat of this match";
            if (s_.seats[static_cast<std::size_t>(in.seat)].status != SeatStatus::Playing) return "the seat no longer plays";
            return nullptr;
        }
        if (s_.phase == TurnPhase::Waiting) return "the match has not begun";
        if (in.seat != s_.current) return "out of turn";
        const bool computer = s_.seats[static_cast<std::size_t>(s_.current)].computer;
        const bool computerInput = in.kind == InputKind::ComputerRoll || in.kind == InputKind::ComputerMove;
        if (computerInput != computer && in.kind != InputKind::EndTurn)
            return computer ? "a computer seat plays from its script" : "only a computer seat plays from the script";
        switch (in.kind) {
            case InputKind::Roll:
                if (in.value < 1 || in.value > 6) return "no such roll";
                [[fallthrough]];
            case InputKind::ComputerRoll:
                if (s_.phase != TurnPhase::Roll) return "the seat may not roll now";
                if (in.kind == InputKind::ComputerRoll && (s_.script.dice.empty() || s_.script.delays.empty()))
                    return "there is no computer-move script";
                return nullptr;
            case InputKind::Move:
                if (s_.phase != TurnPhase::Move) return "the seat has no roll to move";
                if (in.value != s_.roll) return "not the number rolled";
                if (in.pawn < 0 || in.pawn >= kPawnsPerSeat || !(s_.movable & (1u << in.pawn))) return "that pawn may not move";
                return nullptr;
            case InputKind::ComputerMove: return s_.phase == TurnPhase::Move ? nullptr : "the seat has no roll to move";
            case InputKind::EndTurn:
                // A computer seat's turn ends by the rules alone; a player's
                // whenever his device says so (his timer may cut it short).
                if (computer && s_.phase != TurnPhase::Over) return "a computer seat's turn is not over";
                [[fallthrough]];
            case InputKind::Timeout: return playingSeats(s_) < 2 ? "fewer than two seats play" : nullptr;
            default: return nullptr;
        }
    }

    // --- facts

    MatchFact& fact(FactKind kind, int seat = -1) {
        MatchFact f;
        f.kind = kind;
        f.seat = seat;
        f.input = input_;
        facts_.push_back(f);
        return facts_.back();
    }
    void stampPlaying(MatchFact& f) const { f.playing = playingSeats(s_); }

    SeatState& seat(int index) { return s_.seats[static_cast<std::size_t>(index)]; }
    PawnState& pawn(Ref ref) { return seat(seatOfRef(ref)).pawns[static_cast<std::size_t>(pawnOfRef(ref))]; }
    int square(Ref ref) { return squareOf(seat(seatOfRef(ref)), pawn(ref).at); }

    // --- the turn

    void begin() { startTurn(-1, s_.current); }

    void startTurn(int from, int to) {
        s_.movable = 0;
        s_.current = to;
        s_.phase = TurnPhase::Roll;
        s_.sixes = 0;
        s_.extraRoll = false;
        MatchFact& f = fact(FactKind::TurnPassed, from);
        f.otherSeat = to;
        stampPlaying(f);
    }

    // The next playing seat after `from`, wrapping; `from` itself when it
    // is the only one (a seat being placed still counts as playing here).
    int nextPlaying(int from) const {
        const int seats = static_cast<int>(s_.seats.size());
        int at = from;
        for (int tries = 0; tries < seats; ++tries) {
            at = (at + 1) % seats;
            if (s_.seats[static_cast<std::size_t>(at)].status == SeatStatus::Playing) return at;
        }
        return from;
    }

    void passTurnFrom(int from, int after) {
        ++s_.turn;
        startTurn(from, nextPlaying(after));
    }

    void roll(int value) {
        s_.roll = value;
        fact(FactKind::Rolled, s_.current).value = value;
        if (value == 6) {
            s_.extraRoll = true;
            if (++s_.sixes == 3) {
                // The third six in a row forfeits the move and the turn.
                s_.extraRoll = false;
                turnOver(TurnOverReason::ThirdSix);
                return;
            }
        } else {
            s_.extraRoll = false;
            s_.sixes = 0;
        }
        const std::uint8_t mask = movablePawns(s_, value);
        s_.movable = mask;
        MatchFact& movable = fact(FactKind::Movable, s_.current);
        movable.value = value;
        movable.pawnMask = mask;
        if (mask == 0) {
            turnOver(TurnOverReason::NothingMovable);  // even after a 6
            return;
        }
        s_.phase = TurnPhase::Move;
    }

    void computerRoll() {
        // The counter grows when the computer seat starts to think, and its
        // roll is the entry after the delay's (both read with the delays'
        // length).
        ++s_.botCounter;
        const std::size_t at = static_cast<std::size_t>(s_.botCounter + 1) % s_.script.delays.size();
        roll(at < s_.script.dice.size() ? s_.script.dice[at] : 1);
    }

    void computerMove() {
        const int chosen = computerChoice(s_);
        if (onlyChoice(s_) == kNoPawn) ++s_.botCounter;  // it thought about it
        move(chosen);
    }

    void turnOver(TurnOverReason reason) {
        s_.phase = TurnPhase::Over;
        fact(FactKind::TurnOver, s_.current).value = static_cast<int>(reason);
    }

    // --- moving

    void leaveSquare(Ref ref) {
        const int sq = square(ref);
        if (sq < 0) return;
        SquareList& list = s_.squares[static_cast<std::size_t>(sq)];
        auto* end = list.pawns.begin() + list.count;
        auto* it = std::find(list.pawns.begin(), end, ref);
        if (it == end) return;
        std::copy(it + 1, end, it);
        --list.count;
    }

    void arrive(Ref ref, int at) {
        PawnState& p = pawn(ref);
        p.at = at;
        p.arrival = ++s_.arrivals;
        SquareList& list = s_.squares[static_cast<std::size_t>(square(ref))];
        list.pawns[list.count++] = ref;
    }

    void move(int pawnIndex) {
        s_.movable = 0;
        const int seatIndex = s_.current;
        const Ref mover = refOf(seatIndex, pawnIndex);
        PawnState& p = pawn(mover);
        MatchFact& moved = fact(FactKind::Moved, seatIndex);
        moved.pawn = pawnIndex;
        moved.from = p.at;
        moved.otherPawn = p.partner;
        if (p.at == -1) {
            moved.to = 0;
            moved.value = 0;
            arrive(mover, 0);
            land(mover);
            return;
        }
        const int steps = p.partner != kNoPawn ? s_.roll / 2 : s_.roll;
        const int to = p.at + steps;
        moved.to = to;
        moved.value = steps;
        // A joint walks together; the partner sets out first and arrives first.
        if (p.partner != kNoPawn) {
            const Ref partner = refOf(seatIndex, p.partner);
            leaveSquare(partner);
            leaveSquare(mover);
            arrive(partner, to);
            arrive(mover, to);
            // The joint's landing is its main pawn's.
            land(pawn(mover).main ? mover : partner);
        } else {
            leaveSquare(mover);
            arrive(mover, to);
            land(mover);
        }
    }

    void land(Ref lander) {
        const int seatIndex = seatOfRef(lander);
        const int sq = square(lander);
        const int at = pawn(lander).at;
        const bool arrivedAsJoint = pawn(lander).partner != kNoPawn;
        if (!isProtectedSquare(sq)) {
            // The others on the square, most recently arrived first.
            const SquareList before = s_.squares[static_cast<std::size_t>(sq)];
            for (int i = before.count - 1; i >= 0; --i) {
                const Ref other = before.pawns[static_cast<std::size_t>(i)];
                if (other == lander) continue;
                if (seatOfRef(other) == seatIndex) {
                    // Only two single pawns make a joint: a pawn already in one
                    // stays with its partner.
                    if (s_.mode == MyGameMode::Master && pawn(lander).partner == kNoPawn && pawn(other).partner == kNoPawn)
                        formJoint(lander, other, at);
                    continue;
                }
                if (pawn(other).at == -1) continue;  // sent home with its partner already
                if (sameSeatOnSquare(sq, seatOfRef(other)) == 1 || s_.mode == MyGameMode::Master) capture(lander, other, at);
            }
        } else if (arrivedAsJoint) {
            dissolveJoint(lander, at);
        }

        if (at == kLastPathIndex) {
            // A joint that walks home brings both of its pawns home.
            SeatState& mover = seat(seatIndex);
            mover.finishedPawns += arrivedAsJoint ? 2 : 1;
            MatchFact& home = fact(FactKind::Home, seatIndex);
            home.pawn = pawnOfRef(lander);
            home.value = mover.finishedPawns;
            if (mover.finishedPawns >= pawnsNeeded(s_.mode)) {
                place(seatIndex);
                return;
            }
            s_.extraRoll = true;
        }
        if (s_.extraRoll) {
            s_.phase = TurnPhase::Roll;
            fact(FactKind::ExtraRoll, seatIndex);
        } else {
            turnOver(TurnOverReason::Moved);
        }
    }

    int sameSeatOnSquare(int sq, int seatIndex) const {
        const SquareList& list = s_.squares[static_cast<std::size_t>(sq)];
        return static_cast<int>(std::count_if(list.pawns.begin(), list.pawns.begin() + list.count,
                                              [seatIndex](Ref r) { return seatOfRef(r) == seatIndex; }));
    }

    void formJoint(Ref lander, Ref other, int at) {
        PawnState& main = pawn(lander);
        PawnState& partner = pawn(other);
        main.main = true;
        main.partner = pawnOfRef(other);
        partner.main = false;
        partner.partner = pawnOfRef(lander);
        MatchFact& f = fact(FactKind::JointFormed, seatOfRef(lander));
        f.pawn = pawnOfRef(lander);
        f.otherPawn = pawnOfRef(other);
        f.to = at;
    }

    void dissolveJoint(Ref lander, int at) {
        PawnState& main = pawn(lander);
        const int partnerIndex = main.partner;
        PawnState& partner = seat(seatOfRef(lander)).pawns[static_cast<std::size_t>(partnerIndex)];
        main.partner = partner.partner = kNoPawn;
        main.main = partner.main = false;
        MatchFact& f = fact(FactKind::JointDissolved, seatOfRef(lander));
        f.pawn = pawnOfRef(lander);
        f.otherPawn = partnerIndex;
        f.to = at;
    }

    void capture(Ref lander, Ref victim, int at) {
        s_.extraRoll = true;
        seat(seatOfRef(lander)).canEnterHome = true;
        MatchFact& f = fact(FactKind::Captured, seatOfRef(lander));
        f.pawn = pawnOfRef(lander);
        f.otherSeat = seatOfRef(victim);
        f.otherPawn = pawnOfRef(victim);
        f.to = at;
        sendHome(victim);
    }

    // Back to the yard. A joint partner left on the square is single again.
    void sendHome(Ref ref) {
        PawnState& p = pawn(ref);
        if (p.partner != kNoPawn) {
            PawnState& partner = seat(seatOfRef(ref)).pawns[static_cast<std::size_t>(p.partner)];
            partner.partner = kNoPawn;
            partner.main = false;
        }
        leaveSquare(ref);
        p = PawnState{};
    }

    // --- places and departures

    void place(int seatIndex) {
        SeatState& placed = seat(seatIndex);
        // The turn passes while the seat still counts as playing, so the
        // search ends at the seat itself when nobody else plays.
        if (seatIndex == s_.current && s_.phase != TurnPhase::Waiting) passTurnFrom(seatIndex, seatIndex);
        placed.status = SeatStatus::Placed;
        placed.place = ++s_.placed;
        MatchFact& f = fact(FactKind::Placed, seatIndex);
        f.place = placed.place;
        stampPlaying(f);
        afterDeparture();
    }

    void leave(int seatIndex) {
        SeatState& gone = seat(seatIndex);
        gone.status = SeatStatus::Gone;
        if (seatIndex == s_.current && playingSeats(s_) > 1) {
            if (s_.phase == TurnPhase::Waiting) s_.current = nextPlaying(seatIndex);
            else passTurnFrom(seatIndex, seatIndex);
        }
        MatchFact& f = fact(FactKind::Gone, seatIndex);
        stampPlaying(f);
        for (int p = 0; p < kPawnsPerSeat; ++p) sendHome(refOf(seatIndex, p));
        // Its pawns gone, a blockade may have gone too.
        if (s_.phase == TurnPhase::Move && (s_.movable = movablePawns(s_, s_.roll)) == 0) turnOver(TurnOverReason::NothingMovable);
        afterDeparture();
    }

    // A computer seat left alone is placed next; when nobody plays any
    // more the match is over.
    void afterDeparture() {
        if (playingSeats(s_) == 1) {
            for (std::size_t i = 0; i < s_.seats.size(); ++i) {
                SeatState& last = s_.seats[i];
                if (last.status != SeatStatus::Playing || !last.computer) continue;
                last.status = SeatStatus::Placed;
                last.place = ++s_.placed;
                MatchFact& f = fact(FactKind::Placed, static_cast<int>(i));
                f.place = last.place;
                stampPlaying(f);
            }
        }
        if (playingSeats(s_) == 0) {
            s_.phase = TurnPhase::Finished;
            fact(FactKind::MatchOver);
        }
    }

    MatchState& s_;
    MatchFacts& facts_;
    std::int64_t input_;
};

}  // namespace

ApplyResult apply(MatchState& state, const MatchInput& input, MatchFacts& facts) {
    return Applier(state, facts).run(input);
}

}  // namespace parvanta
