// The turn cycle: which seat plays, how its turn starts and how it passes.
// Each device ends its own player's turns and every computer seat's turns by
// itself; another device's player's turn ends with his NextPlayerTurn.
#include "match/game_gui_controller.h"
#include "match/match_journal.h"
#include "match/player_avatar_controller.h"
#include "match/player_object.h"
#include "match/update_player_timer.h"
#include "platform/device.h"
#include "platform/log.h"
#include "player/game_manager.h"
#include "rules/match_codes.h"
#include "rules/ludo_game_controller.h"
#include "rules/mini_game.h"

namespace parvanta {
namespace {

UpdatePlayerTimer* ringOf(const PlayerObject& seat) { return seat.timer ? seat.timer->get<UpdatePlayerTimer>() : nullptr; }

}  // namespace

bool GameGUIController::seatActive(int seat) const {
    if (seat < 0 || seat >= static_cast<int>(playerObjects.size())) return false;
    const Element* panel = playerObjects[seat]->AvatarObject;
    const auto* avatar = panel ? panel->get<PlayerAvatarController>() : nullptr;
    return avatar && avatar->Active;
}

bool GameGUIController::seatPlaced(int seat) const {
    if (seat < 0 || seat >= static_cast<int>(playerObjects.size())) return false;
    const Element* panel = playerObjects[seat]->AvatarObject;
    const auto* avatar = panel ? panel->get<PlayerAvatarController>() : nullptr;
    return avatar && avatar->finished;
}

void GameGUIController::SetTurn() {
    GameManager& gm = GameManager::Instance();
    gm.currentPlayer = playerObjects[currentPlayerIndex];
    auto& journal = Device::current().state<MatchJournal>();
    if (journal.listening())
        journal.record({.kind = MatchEventKind::TurnPassed, .time = engine().now(), .seat = lastTurnSeat_, .otherSeat = currentPlayerIndex});
    lastTurnSeat_ = currentPlayerIndex;
    if (gm.currentPlayer->id == myId) SetMyTurn();
    else if (gm.currentPlayer->isBot) BotTurn();
    else SetOpponentTurn();
}

void GameGUIController::SetMyTurn() {
    if (auto* rules = GameManager::Instance().miniGame) rules->setMyTurn();
    StartTimer();
}

void GameGUIController::BotTurn() {
    engine().playSound(oppoTurnSource);
    StartTimer();
    if (auto* rules = GameManager::Instance().miniGame) rules->BotTurn(true);
}

void GameGUIController::SetOpponentTurn() {
    engine().playSound(oppoTurnSource);
    StartTimer();
}

void GameGUIController::setCurrentPlayerIndex(int current) {
    const int seats = static_cast<int>(playerObjects.size());
    if (seats == 0) return;
    // Every caller keeps a seat active; the bound only guards the invariant.
    for (int tries = 0; tries < seats; ++tries) {
        current = (current + 1) % seats;
        currentPlayerIndex = current;
        GameManager::Instance().currentPlayer = playerObjects[current];
        if (seatActive(current)) return;
    }
    logError("No seat is playing; the turn stays where it is");
}

void GameGUIController::SendFinishTurn() {
    if (FinishWindowActive || ActivePlayersInRoom < 2) return;
    const auto& current = GameManager::Instance().currentPlayer;
    if (current && current->isBot) {
        BotDelay();
        return;
    }
    // Only the device whose player holds the turn may end it; a late timed
    // call from a turn already over must not end someone else's.
    if (currentPlayerIndex != myIndex) {
        logWarning("A turn end arrived while seat " + std::to_string(currentPlayerIndex) + " plays; ignored");
        return;
    }
    raiseToOthers(code(EnumPhoton::NextPlayerTurn), static_cast<std::int32_t>(myIndex));
    setCurrentPlayerIndex(myIndex);
    SetTurn();
    if (auto* rules = GameManager::Instance().miniGame) rules->setOpponentTurn();
}

void GameGUIController::BotDelay() {
    if (FinishWindowActive) return;
    setCurrentPlayerIndex(currentPlayerIndex);
    SetTurn();
}

void GameGUIController::StartTimer() {
    for (const auto& seat : playerObjects)
        if (seat->timer) seat->timer->setActive(false);
    if (currentPlayerIndex < static_cast<int>(playerObjects.size()))
        if (Element* ring = playerObjects[currentPlayerIndex]->timer) ring->setActive(true);
}

void GameGUIController::StopTimers() {
    for (Element* ring : PlayersTimers)
        if (ring) ring->setActive(false);
}

void GameGUIController::PauseTimers() {
    const auto& current = GameManager::Instance().currentPlayer;
    if (auto* ring = current ? ringOf(*current) : nullptr) ring->Pause();
}

void GameGUIController::restartTimer() {
    const auto& current = GameManager::Instance().currentPlayer;
    if (auto* ring = current ? ringOf(*current) : nullptr) ring->restartTimer();
}

void GameGUIController::OnEvent(const RealtimeEvent& event) {
    switch (event.code) {
        case code(EnumPhoton::NextPlayerTurn):
        case code(EnumPhoton::FinishedGame): queueRemote(event); return;
        case code(EnumPhoton::boardSet): {
            if (const auto* payload = std::get_if<std::string>(&event.payload)) applyBoardSet(*payload);
            return;
        }
        default: return;
    }
}

void GameGUIController::queueRemote(const RealtimeEvent& event) {
    constexpr std::size_t kMaxWaiting = 256;
    if (remote_.size() >= kMaxWaiting) {
        logError("Too many match messages wait for this device to catch up; the oldest is applied now");
        applyRemote(remote_.front());
        remote_.pop_front();
    }
    remote_.push_back(event);
    lateUpdate();
}

bool GameGUIController::remoteReady(const RealtimeEvent& event) const {
    const auto* rules = GameManager::Instance().miniGame ? dynamic_cast<const LudoGameController*>(GameManager::Instance().miniGame) : nullptr;
    if (rules && rules->animating()) return false;
    if (!AllPlayersReady) return false;
    // The seat a message speaks for: it applies in that seat's turn. A
    // message naming no playing seat is applied at once (and refused there).
    int seat = -1;
    switch (event.code) {
        case code(EnumGame::DiceRoll): {
            const auto fields = numberFields(event.payload, 2);
            seat = fields ? (*fields)[1] : -1;
            break;
        }
        case code(EnumGame::PawnMove): {
            const auto fields = numberFields(event.payload, 3);
            seat = fields ? (*fields)[1] : -1;
            break;
        }
        case code(EnumPhoton::NextPlayerTurn):
            if (const auto* v = std::get_if<std::int32_t>(&event.payload)) seat = *v;
            break;
        default: return true;
    }
    return !seatActive(seat) || seat == currentPlayerIndex || FinishWindowActive;
}

void GameGUIController::lateUpdate() {
    while (!remote_.empty() && remoteReady(remote_.front())) {
        const RealtimeEvent event = remote_.front();
        remote_.pop_front();
        applyRemote(event);
    }
}

double GameGUIController::nextWakeIn() const { return !remote_.empty() && remoteReady(remote_.front()) ? 0 : kNever; }

void GameGUIController::applyRemote(const RealtimeEvent& event) {
    switch (event.code) {
        case code(EnumGame::DiceRoll):
        case code(EnumGame::PawnMove):
        case code(EnumGame::PawnRemove):
            if (auto* rules = dynamic_cast<LudoGameController*>(GameManager::Instance().miniGame)) rules->ApplyMessage(event);
            return;
        case code(EnumPhoton::NextPlayerTurn): {
            const auto* seat = std::get_if<std::int32_t>(&event.payload);
            if (!seat) {
                logWarning("NextPlayerTurn ignored: no seat number");
                return;
            }
            if (*seat < 0 || *seat >= static_cast<int>(playerObjects.size()) || !seatActive(*seat) || *seat != currentPlayerIndex ||
                FinishWindowActive)
                return;
            setCurrentPlayerIndex(*seat);
            SetTurn();
            return;
        }
        case code(EnumPhoton::FinishedGame): {
            if (const auto* id = std::get_if<std::string>(&event.payload)) SetFinishGame(*id, false);
            return;
        }
        default: return;
    }
}

}  // namespace parvanta
