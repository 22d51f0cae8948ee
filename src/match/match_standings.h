// The standings of a match as this device shows and settles them: the
// prizes of the table, the entry fee charged and the local player's prize
// paid through the wallet, the seats placed as they finish or leave (panel,
// crown, badge), deciding when the match is over for this device, the
// results window, and leaving the match.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "match/match_setup.h"
#include "platform/element.h"
#include "platform/media.h"
#include "rules/match_apply.h"
#include "rules/prizes.h"

namespace parvanta {

class Engine;
class MatchRoom;
class MyPlayerData;
class PlayerObject;
class ResultsWindow;
class Wallet;

class MatchStandings {
public:
    // --- screen, set by the scene builder
    Element* tipButton = nullptr;
    Element* tipPanel = nullptr;
    Element* firstPrizeObject = nullptr;
    Element* secondPrizeObject = nullptr;
    Element* firstPrizeText = nullptr;
    Element* secondPrizeText = nullptr;
    Element* resultsPanel = nullptr;
    ResultsWindow* resultsWindow = nullptr;
    Element* leaveWindow = nullptr;
    Sound winSound{sounds::kWin};

    struct Hooks {
        std::function<void()> finishMe;  // the local seat gives up: placed now
        std::function<void()> stopTimers;
    };
    void attach(Engine& engine, const MatchSetup& setup, Wallet* wallet, const MyPlayerData* record, MatchRoom* room,
                Hooks hooks);
    // The seats are known: the prizes are worked out and shown.
    void seated(const std::vector<std::shared_ptr<PlayerObject>>& seats, int mySeat, const std::string& myId);
    void chargeEntryFee();

    // Facts of the match, as the presenter shows them.
    void showPlaced(const MatchFact& fact);
    void showGone(const MatchFact& fact);
    void showResults();

    // The local player placed as the last one playing, or the tip shown
    // while others play on after him.
    void checkIfOver();
    // The local player gives up the rest of the match.
    void stopAndFinish();
    // The leave button (0), the confirm (1) and cancel (2) of its window.
    void leaveClicked(int choice);
    // From the results window (true) or the leave window.
    void leaveMatch(bool fromResults);
    void tipClicked();

    int playing() const { return playing_; }
    bool iFinished() const { return iFinished_; }
    bool resultsShown() const { return resultsShown_; }
    const Prizes& prizes() const { return prizes_; }
    const std::vector<std::shared_ptr<PlayerObject>>& finished() const { return finished_; }
    // The count of seats still playing, as a resumed state has it.
    void setPlaying(int playing) { playing_ = playing; }

private:
    void payPrize(int place);

    Engine* engine_ = nullptr;
    const MatchSetup* setup_ = nullptr;
    Wallet* wallet_ = nullptr;
    const MyPlayerData* record_ = nullptr;
    MatchRoom* room_ = nullptr;
    Hooks hooks_;
    const std::vector<std::shared_ptr<PlayerObject>>* seats_ = nullptr;
    int mySeat_ = 0;
    std::string myId_;

    Prizes prizes_;
    int playing_ = 0;  // seats still playing, as the screen has shown it
    std::vector<std::shared_ptr<PlayerObject>> finished_;  // placed seats in finishing order
    bool iFinished_ = false;
    bool resultsShown_ = false;
};

}  // namespace parvanta
