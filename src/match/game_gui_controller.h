// The match controller of the match scene. It turns the opponents left by
// matchmaking into the seats of the match, in an order that is the same on
// every device (sorted by id), seats the local player at the bottom, charges
// the fee, works out the prizes, waits until every seat is ready, then keeps
// the turn: each device advances past its own player's turn and past computer
// seats by itself, and learns of another device's turn end from its message.
// It places the seats as they finish or leave, pays the local player's prize
// and opens the results window when the match is over for this device.
//
// Its work is split by concern: game_gui_setup.cpp, game_gui_turns.cpp and
// game_gui_standings.cpp.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/element.h"
#include "platform/media.h"
#include "match/match_lockstep.h"
#include "match/match_setup.h"
#include "platform/realtime.h"

namespace parvanta {

class PlayerObject;
class MyPlayerData;
class Wallet;
class GameFinishScrpt;
class GameDiceController;
class LudoGameController;
class LudoPawnController;

// A holder of a slot's screen elements.
struct ElementList {
    std::vector<Element*> objectsArray;
};

class GameGUIController : public Behaviour, public RealtimeCallbacks {
public:
    // --- screen
    Element* TIPButtonObject = nullptr;
    Element* TIPObject = nullptr;
    Element* gameInfoClassic = nullptr;
    Element* gameInfoQuick = nullptr;
    Element* gameInfoMaster = nullptr;
    Element* pauseMenu = nullptr;
    Element* firstPrizeObject = nullptr;
    Element* SecondPrizeObject = nullptr;
    Element* firstPrizeText = nullptr;
    Element* secondPrizeText = nullptr;
    Sound WinSound{"win"};
    Sound myTurnSource{"my-turn"};
    Sound oppoTurnSource{"opponent-turn"};
    bool AllPlayersReady = false;
    std::vector<ElementList> PlayersPawns;
    std::vector<Element*> PlayersDices;
    std::vector<Element*> HomeLockObjects;
    Element* ludoBoard = nullptr;
    std::vector<Element*> diceBackgrounds;
    std::vector<ElementList> playersPawnsColors;
    Color colorRed = Color::rgb255(229, 7, 7);
    Color colorBlue = Color::rgb255(0, 209, 251);
    Color colorYellow = Color::rgb255(255, 204, 0);
    Color colorGreen = Color::rgb255(0, 219, 4);
    Element* GameFinishWindow = nullptr;
    GameFinishScrpt* gameFinishScrpt = nullptr;
    Element* ScreenShotController = nullptr;
    Element* invitiationDialog = nullptr;
    Element* addedFriendWindow = nullptr;
    Element* PlayerInfoWindow = nullptr;
    Element* ChatWindow = nullptr;
    Element* leaveWindow = nullptr;
    Element* pauseWindow = nullptr;
    bool SecondPlayerOnDiagonal = true;
    std::vector<Element*> Players;
    std::vector<Element*> PlayersTimers;
    std::vector<Element*> PlayersChatBubbles, PlayersChatBubblesText, PlayersChatBubblesEmoji, PlayersChatBubblesMeme;
    std::vector<Element*> PlayersAvatarsButton;
    std::vector<Element*> ActivePlayers;
    Element* chatBtn = nullptr;
    std::vector<Picture> emojiSprites, memeSprites;

    // --- match state
    std::vector<std::string> PlayersIDs;
    std::vector<Picture> avatars;
    std::vector<std::string> names;
    std::vector<std::shared_ptr<PlayerObject>> playerObjects;
    int myIndex = 0;
    std::string myId;
    int currentPlayerIndex = 0;
    int ActivePlayersInRoom = 0;
    std::vector<std::shared_ptr<PlayerObject>> playersFinished;
    bool iFinished = false;
    bool FinishWindowActive = false;
    float firstPlacePrize = 0;
    float secondPlacePrize = 0;
    int requiredToStart = 0;
    int rotationSyncVal = 10;

    // What the match is, and the balance its fee and prizes change: given by
    // the scene's builder before the first frame, and read by nothing else.
    // `record` is read for the statistics a fee or a prize adds to.
    // `rules` is the scene's rules controller, which this one drives.
    void setUp(MatchSetup setup, Wallet& wallet, const MyPlayerData& record, LudoGameController& rules);

    // --- lifecycle
    void awake() override;
    void start() override;
    void update(double dt) override;
    void onDestroy() override;

    // --- setup
    void boardRotationSet();
    void waitForPlayersToStart();
    void RequestBanner();

    // --- turns
    void SetTurn();
    void SetMyTurn();
    void BotTurn();
    void SetOpponentTurn();
    void SendFinishTurn();
    // The local player's ring ran out: his turn ends, whatever he had left.
    void TurnTimedOut();
    void BotDelay();
    void setCurrentPlayerIndex(int current);
    int GetCurrentPlayerIndex() const { return currentPlayerIndex; }
    void StartTimer();
    void StopTimers();
    void PauseTimers();
    void restartTimer();

    // --- standings and leaving
    void FinishedGame();
    void SetFinishGame(const std::string& id, bool me);
    int GetPlayerPosition(const std::string& id) const;
    void CheckPlayersIfShouldFinishGame();
    bool CheckIfOtherPlayerIsBot();
    void AddBotToListOfWinners();
    void StopAndFinishGame();
    void ShowGameFinishWindow();
    void setPlayerDisconnected(int i);
    void leaveBtnClicked(int ch);
    void LeaveGame(bool finishWindow);
    void ButtonClick(const std::string& id);
    void TIPButton();
    void gameInfoClick();
    void ShowHideChatWindow();
    void AddFriendButtonClick() {}
    void ShareScreenShot();
    void FacebookShare() {}

    // --- room notices and messages
    void OnPlayerLeftRoom(const RealtimePlayer& player) override;
    void OnPlayerEnteredRoom(const RealtimePlayer&) override {}
    void OnEvent(const RealtimeEvent& event) override;

    bool isOfflineMatch() const;

    // --- the match state and the facts the screen shows of it
    // (game_gui_facts.cpp). The state runs ahead of the screen when it must
    // (inputs received while an animation plays); the screen shows every
    // fact in order and catches up, faster when it is a turn or more behind.
    bool hasMatch() const { return hasMatch_; }
    const MatchState& matchState() const { return lockstep_.state(); }
    // An input of this device. `announce` runs once it is accepted, before
    // its facts are shown: the messages that tell the room.
    bool applyLocal(const MatchInput& input, const std::function<void()>& announce = {});
    // An input received in a message: checked against its sender, then
    // applied when the match has reached it.
    void receiveRemote(const RealtimeEvent& event, const MatchInput& input);
    // Nothing is waiting to be shown: the screen shows the state as it is.
    bool caughtUp() const;
    // A walk of the move being shown has ended; a roll's result is showing.
    void pawnArrived(LudoPawnController& pawn);
    void rollShown(GameDiceController& dice);
    // Puts a match state on the screen as it stands (a saved running match,
    // a test's position): pawns, joints, locks, panels, the turn. False when
    // it is not a state of this match's seats.
    bool resumeMatch(MatchState state);

private:
    void runSetup();
    void seatPlayers();
    void workOutPrizes();
    void chooseRotation();
    void applyBoardSet(const std::string& payload);
    void chargeEntryFee();
    void announceMatch();
    void payPrize(int place);
    bool seatActive(int seat) const;
    void createMatchState(bool offline);
    bool modeSettled();
    void takeEarlyMessages();
    void endLocalTurn(InputKind kind);
    bool senderSpeaksFor(const RealtimeEvent& event, const std::string& seatId) const;
    void receiveDigest(const RealtimeEvent& event);

    // Showing facts (game_gui_facts.cpp).
    void takeFacts(MatchFacts& facts);
    void present();
    void showFact(const MatchFact& fact);
    void showMoved(const MatchFact& fact);
    void showLanding(const MatchFact& fact);
    void settleLanding();
    void showPlaced(const MatchFact& fact);
    void showGone(const MatchFact& fact);
    void driveIdle();
    bool behindByATurn(const MatchFact& shown) const;
    LudoGameController* rulesController() const;

    MatchSetup setup_;
    Wallet* wallet_ = nullptr;
    const MyPlayerData* record_ = nullptr;
    MatchLockstep lockstep_;
    bool hasMatch_ = false;
    std::deque<MatchFact> facts_;
    MatchFacts scratch_;
    static constexpr double kModeWait = 10.0;  // seconds a guest waits for the master's mode
    double modeWaitSince_ = -1;
    LudoGameController* rules_ = nullptr;
    enum class Showing { Nothing, Roll, Walk } showing_ = Showing::Nothing;
    int walkers_ = 0;
    LudoPawnController* lander_ = nullptr;  // the pawn whose landing is being shown
    bool landingOpen_ = false;
    bool presenting_ = false;
    std::int64_t localEndFor_ = -1;    // the state the local turn's end was scheduled for
    std::vector<bool> leftRoom_;       // seats the room reported gone (counted once)
};

}  // namespace parvanta
