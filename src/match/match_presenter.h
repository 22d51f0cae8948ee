// Shows the match: every fact the match state gives, in order, with its
// animation and sound, and the journal line it makes. The state runs ahead
// of the screen when it must (inputs received while an animation plays);
// the presenter shows every fact in order and catches up, faster when it is
// a turn or more behind. A roll holds the next facts until its dice stops, a
// move until its pawns have walked. It also puts a whole state on the screen
// at once (a saved match resumed).
//
// What the standings and the turn cycle make of a fact (a seat placed or
// gone, the match over, the next turn, the screen idle) is theirs: the
// presenter hands those facts on through its hooks, in order.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "match/match_announcer.h"
#include "rules/match_apply.h"
#include "rules/match_state.h"

namespace parvanta {

class Engine;
class GameDiceController;
class LudoGameController;
class LudoPawnController;
class PlayerObject;
class TurnTimers;

class MatchPresenter {
public:
    struct Hooks {
        std::function<void()> turnShown;  // shownSeat() now holds the turn
        std::function<void(const MatchFact&)> placed;
        std::function<void(const MatchFact&)> gone;
        std::function<void()> matchOver;
        std::function<void()> idle;  // nothing is left to show
    };

    // The scene's seats (in seat order), the local seat, the rules
    // controller that lights pawns up, and the rings.
    void attach(Engine& engine, const std::vector<std::shared_ptr<PlayerObject>>& seats, int mySeat,
                LudoGameController* rules, TurnTimers& timers, Hooks hooks);

    void take(MatchFacts& facts);
    // Nothing is waiting to be shown: the screen shows the state as it is.
    bool caughtUp() const { return facts_.empty() && showing_ == Showing::Nothing; }
    // A walk of the move being shown has ended; a roll's result is showing.
    void pawnArrived();
    void rollShown();

    // The seat whose turn the screen shows (the state's may be ahead).
    int shownSeat() const { return shownSeat_; }
    const PlayerObject* shownPlayer() const;
    void showSeat(int seat) { shownSeat_ = seat; }

    // Every pawn where `state` has it, in its square's order of arrival,
    // with its joint; the locks and the turn follow. Facts not yet shown
    // are dropped.
    void showWhole(const MatchState& state);
    // What a listener hears of the facts shown.
    MatchAnnouncer& announcer() { return announcer_; }

private:
    enum class Showing { Nothing, Roll, Walk };
    void present();
    void showFact(const MatchFact& fact);
    void showRolled(const MatchFact& fact);
    void showHome(const MatchFact& fact);
    void showMoved(const MatchFact& fact);
    void showLanding(const MatchFact& fact);
    void settleLanding();
    bool behindByATurn(const MatchFact& shown) const;
    PlayerObject& seat(int index) const { return *(*seats_)[static_cast<std::size_t>(index)]; }

    Engine* engine_ = nullptr;
    const std::vector<std::shared_ptr<PlayerObject>>* seats_ = nullptr;
    int mySeat_ = 0;
    LudoGameController* rules_ = nullptr;
    TurnTimers* timers_ = nullptr;
    Hooks hooks_;

    std::deque<MatchFact> facts_;
    Showing showing_ = Showing::Nothing;
    int walkers_ = 0;
    LudoPawnController* lander_ = nullptr;  // the pawn whose landing is being shown
    bool landingOpen_ = false;
    bool presenting_ = false;
    int shownSeat_ = 0;
    MatchAnnouncer announcer_;
    int rolledSeat_ = -1;  // the roll being shown
    int rolledValue_ = 0;
};

}  // namespace parvanta
