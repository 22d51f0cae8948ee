// The match controller of the match scene: it composes the pieces of the
// match screen and keeps the turn.
//
// It seats the players of its MatchSetup in the one order of seat ids (the
// same on every device), with the local player at the bottom, begins the
// match once every seat is ready, and keeps the turn: each device advances
// past its own player's turn and past computer seats by itself, and learns
// of another device's moves and turn ends from their messages.
//
// Its pieces own their state: the link to the other devices (MatchLink:
// this device's copy of the match and what arrives from the room), the
// presenter that shows the match's facts in order (MatchPresenter), the turn
// rings (TurnTimers) and the standings (MatchStandings: prizes, places, the
// results window, leaving). The screen reads the match state, never a copy.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "match/chat_receiver.h"
#include "match/match_link.h"
#include "match/match_presenter.h"
#include "match/match_room.h"
#include "match/match_setup.h"
#include "match/match_standings.h"
#include "match/turn_timers.h"
#include "platform/behaviour.h"
#include "platform/element.h"
#include "platform/media.h"
#include "platform/realtime.h"

namespace parvanta {

class GameDiceController;
class LudoGameController;
class LudoPawnController;
class MyPlayerData;
class PlayerInfoController;
class PlayerObject;
class Wallet;

// A holder of a slot's screen elements.
struct ElementList {
    std::vector<Element*> objectsArray;
};

class MatchController : public Behaviour, public RealtimeCallbacks, public HomeLocks {
public:
    // --- screen: the board and the four slots, set by the scene builder
    Element* ludoBoard = nullptr;
    std::vector<ElementList> playersPawns;
    std::vector<ElementList> playersPawnsColors;
    std::vector<Element*> playersDice;
    std::vector<Element*> diceBackgrounds;
    std::vector<Element*> homeLockObjects;
    std::vector<Element*> players;  // the avatar panels
    std::vector<Element*> playersAvatarsButton;
    std::vector<Element*> playersChatBubbles, playersChatBubblesText, playersChatBubblesEmoji, playersChatBubblesMeme;
    Color colorRed = Color::rgb255(229, 7, 7);
    Color colorBlue = Color::rgb255(0, 209, 251);
    Color colorYellow = Color::rgb255(255, 204, 0);
    Color colorGreen = Color::rgb255(0, 219, 4);
    // --- screen: windows and buttons of the match
    Element* gameInfoClassic = nullptr;
    Element* gameInfoQuick = nullptr;
    Element* gameInfoMaster = nullptr;
    Element* pauseMenu = nullptr;
    Element* statusLine = nullptr;  // what a listener hears of the match and its table talk
    PlayerInfoController* playerInfo = nullptr;  // fills and opens playerInfoWindow
    // Told the seat (its player's id) whose player info just opened: the
    // app offers friendship there.
    std::function<void(const std::string& seatId)> onSeatInfoShown;
    Element* playerInfoWindow = nullptr;
    Element* chatWindow = nullptr;
    Element* chatButton = nullptr;
    Sound myTurnSound{sounds::kMyTurn};
    Sound opponentTurnSound{sounds::kOpponentTurn};

    // What the match is, the balance its fee and prizes change (and the
    // record its statistics are read from), and the scene's rules controller
    // that this one drives: given by the scene's builder before the first
    // frame.
    void setUp(MatchSetup setup, Wallet& wallet, const MyPlayerData& record, MatchRoom& room,
               LudoGameController& rules);
    void lockHomes() override;

    MatchStandings& standings() { return standings_; }
    const MatchStandings& standings() const { return standings_; }
    TurnTimers& timers() { return timers_; }

    // --- the seats, in seat order
    const std::vector<std::shared_ptr<PlayerObject>>& seats() const { return playerObjects_; }
    int myIndex() const { return myIndex_; }
    const std::string& myId() const { return myId_; }
    // No message leaves this device (a match against the computer).
    bool offline() const { return setup_.offline; }
    int seatOf(const std::string& id) const;
    // The quarter turns of this device's board (10 until the master says).
    int boardRotation() const { return boardRotation_; }
    // The seat whose turn the screen shows (the state may be ahead of it).
    int shownSeat() const { return presenter_.shownSeat(); }
    const PlayerObject* shownPlayer() const { return presenter_.shownPlayer(); }

    // --- lifecycle
    void awake() override;
    void start() override;
    void update(double dt) override;
    void onDestroy() override;

    // --- the match state and what is shown of it
    bool hasMatch() const { return link_.begun(); }
    const MatchState& matchState() const { return link_.state(); }
    // An input of this device. `announce` runs once it is accepted, before
    // its facts are shown: the messages that tell the room.
    bool applyLocal(const MatchInput& input, const std::function<void()>& announce = {});
    // An input received in a message: checked against its sender, then
    // applied when the match has reached it.
    void receiveRemote(const RealtimeEvent& event, const MatchInput& input);
    bool caughtUp() const { return presenter_.caughtUp(); }
    void pawnArrived(LudoPawnController&) { presenter_.pawnArrived(); }
    void rollShown(GameDiceController&) { presenter_.rollShown(); }
    // Puts a match state on the screen as it stands (a saved running match,
    // a test's position): pawns, joints, locks, panels, the turn. False when
    // it is not a state of this match's seats.
    bool resumeMatch(MatchState state);

    // --- turns (match_turns.cpp)
    // The local player's turn is over: it is ended and announced.
    void sendFinishTurn();
    // The local player's ring ran out: his turn ends, whatever he had left.
    void turnTimedOut();
    void pauseTimers() { timers_.pause(shownPlayer()); }
    void restartTimer() { timers_.restart(shownPlayer()); }

    // --- buttons
    void avatarClicked(const std::string& id);
    void gameInfoClicked();
    void toggleChatWindow();
    // Shares the finished board's picture with shareScreenshotText(): a share
    // request whose target asks the page for the board's picture.
    void shareScreenshot();
    static constexpr const char* kScreenshotShare = "board";

    // --- room notices and messages
    void onPlayerLeftRoom(const RealtimePlayer& player) override;
    void onPlayerEnteredRoom(const RealtimePlayer&) override {}
    void onEvent(const RealtimeEvent& event) override;

private:
    // Seating and the start (match_seating.cpp).
    void runSetup();
    void logMatchStart();
    void seatPlayers();
    void chooseRotation();
    void applyBoardSet(const std::string& payload);
    void showBoardRotation();
    void createMatchState();
    void waitForPlayersToStart();
    bool modeSettled();
    void takeEarlyMessages();
    void announceMatch();
    void requestBanner();

    // Turns (match_turns.cpp).
    void setTurn();
    void computerDelay();
    void endLocalTurn(InputKind kind);
    void driveIdle();
    void finishMe();

    void takeFacts(MatchFacts& facts) { presenter_.take(facts); }
    // The back key closes the window on top, or pauses when none is open.
    void handleBackKey();
    void setPlayerDisconnected(int seat);

    MatchSetup setup_;
    LudoGameController* rules_ = nullptr;

    MatchLink link_;
    MatchRoom* room_ = nullptr;
    MatchPresenter presenter_;
    TurnTimers timers_;
    MatchStandings standings_;
    ChatReceiver chat_;

    std::vector<std::shared_ptr<PlayerObject>> playerObjects_;
    int myIndex_ = 0;
    std::string myId_;
    int requiredToStart_ = 0;
    int boardRotation_ = 10;  // the quarter turns of this device's board; set by the master
    MatchFacts scratch_;
    static constexpr double kModeWait = 10.0;  // seconds a guest waits for the master's mode
    double modeWaitSince_ = -1;
    std::int64_t localEndFor_ = -1;  // the state the local turn's end was scheduled for
    bool backHeld_ = false;          // one press, one window: a held key acts once
    const MyPlayerData* record_ = nullptr;  // this player's record, for his own player info
};

}  // namespace parvanta
