// The turn cycle as the screen shows it: how a seat's turn starts (the local
// player's dice armed, a computer seat set thinking, another device's player
// waited for), how this device ends its own player's turns and its computer
// seats' turns, and the turn messages of other devices.
#include "match/game_gui_controller.h"
#include "match/ludo_game_controller.h"
#include "match/player_avatar_controller.h"
#include "match/player_object.h"
#include "match/update_player_timer.h"
#include "platform/device.h"
#include "platform/log.h"
#include "player/game_manager.h"
#include "wire/number_text.h"
#include "platform/raise_event.h"
#include "wire/match_codes.h"
#include "rules/match_serial.h"

namespace parvanta {
namespace {

// The match state owns the turn, while currentPlayerIndex and the manager's currentPlayer mirror
// it for the screen and have to change together. Local turn ends, the computer seats' included,
// pass through applyLocal. Messages from other devices enter at OnEvent, where turn ends, finishes
// and digests are checked against their sender before lockstep_.receive takes them and takeFacts
// handles the resulting facts. Starting a turn shows one seat's ring and, for a local or computer
// seat, also calls the rules controller.
UpdatePlayerTimer* ringOf(const PlayerObject& seat) { return seat.timer ? seat.timer->get<UpdatePlayerTimer>() : nullptr; }

}  // namespace

// An index out of range, a missing panel and a panel without a controller all count as inactive,
// so callers may pass an unchecked number.
bool GameGUIController::seatActive(int seat) const {
    if (seat < 0 || seat >= static_cast<int>(playerObjects.size())) return false;
    const Element* panel = playerObjects[static_cast<std::size_t>(seat)]->AvatarObject;
    const auto* avatar = panel ? panel->get<PlayerAvatarController>() : nullptr;
    return avatar && avatar->Active;
}

void GameGUIController::SetTurn() {
    GameManager& gm = GameManager::Instance();
    // Needs currentPlayerIndex to be in range already, since it is used without a test.
    gm.currentPlayer = playerObjects[static_cast<std::size_t>(currentPlayerIndex)];
    // The local id is tested before the computer flag, so the local player's seat gets his own
    // turn whatever that flag says.
    if (gm.currentPlayer->id == myId) SetMyTurn();
    else if (gm.currentPlayer->isBot) BotTurn();
    else SetOpponentTurn();
}

void GameGUIController::SetMyTurn() {
    // Without a rules controller the ring still starts.
    if (auto* rules = rulesController()) rules->setMyTurn();
    StartTimer();
}

void GameGUIController::BotTurn() {
    engine().playSound(oppoTurnSource);
    // The ring is started before the rules play the computer's turn, the reverse of SetMyTurn.
    StartTimer();
    if (auto* rules = rulesController()) rules->computerTurn();
}

// Calls no rules here, as the moves are made on the other device and arrive as messages.
void GameGUIController::SetOpponentTurn() {
    engine().playSound(oppoTurnSource);
    StartTimer();
}

void GameGUIController::setCurrentPlayerIndex(int current) {
    // The match state passes the turn; this shows the seat it passed to.
    const int seats = static_cast<int>(playerObjects.size());
    if (seats == 0) return;
    for (int tries = 0; tries < seats; ++tries) {
        // The argument is the seat before the wanted one. With four seats, 1 passed in and seat 2
        // inactive, the search tries 2 and stops at 3; from 3 it wraps to 0. If nobody is active,
        // it goes round once and ends on the seat it was given.
        current = (current + 1) % seats;
        currentPlayerIndex = current;
        GameManager::Instance().currentPlayer = playerObjects[static_cast<std::size_t>(current)];
        if (seatActive(current)) return;
    }
}

void GameGUIController::SendFinishTurn() {
    // With fewer than two seats playing there is nobody to pass the turn to.
    if (FinishWindowActive || ActivePlayersInRoom < 2) return;
    const auto& current = GameManager::Instance().currentPlayer;
    // A computer seat's turn end is handled before the ownership test, which would refuse it
    // because its index is not myIndex.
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
    endLocalTurn(InputKind::EndTurn);
}

// Like SendFinishTurn, but gives Timeout as the reason and quietly ignores a call made while
// another seat plays.
void GameGUIController::TurnTimedOut() {
    if (FinishWindowActive || ActivePlayersInRoom < 2 || currentPlayerIndex != myIndex) return;
    endLocalTurn(InputKind::Timeout);
}

// Applies the turn end to the match state and lets the callback tell the other devices. The turn
// message is raised before the digest.
void GameGUIController::endLocalTurn(InputKind kind) {
    const bool online = !isOfflineMatch();
    const bool applied = applyLocal({kind, myIndex}, [this, online] {
        raiseToOthers(code(EnumPhoton::NextPlayerTurn), static_cast<std::int32_t>(myIndex));
        // The state after this turn, for the others to compare with theirs.
        const int turn = lockstep_.state().turn;
        // The text is seat, turn and digest parted by semicolons: seat 2 after turn 17 starts with
        // "2;17;". receiveDigest expects 16 hex digits behind the last semicolon, so both ends
        // must change together.
        if (online)
            raiseToOthers(kTurnDigest, std::to_string(myIndex) + ";" + std::to_string(turn) + ";" +
                                           digestHex(lockstep_.digestAfter(turn)));
    });
    // If the input was not applied, the rules stay in the local player's turn.
    if (!applied) return;
    if (auto* rules = rulesController()) rules->setOpponentTurn();
}

void GameGUIController::BotDelay() {
    if (FinishWindowActive || !hasMatch_) return;
    // The seat comes from the match state, not from currentPlayerIndex, so the input names the
    // seat whose turn the state itself holds.
    applyLocal({InputKind::EndTurn, lockstep_.state().current});
}

void GameGUIController::StartTimer() {
    // Hides each seat's ring before showing one, so the previous player's ring does not stay
    // visible.
    for (const auto& seat : playerObjects)
        if (seat->timer) seat->timer->setActive(false);
    if (currentPlayerIndex < static_cast<int>(playerObjects.size()))
        if (Element* ring = playerObjects[static_cast<std::size_t>(currentPlayerIndex)]->timer) ring->setActive(true);
}

// Works on the PlayersTimers list, whereas StartTimer goes through the seats.
void GameGUIController::StopTimers() {
    for (Element* ring : PlayersTimers)
        if (ring) ring->setActive(false);
}

void GameGUIController::PauseTimers() {
    const auto& current = GameManager::Instance().currentPlayer;
    // Does nothing when there is no current player or his seat has no ring.
    if (auto* ring = current ? ringOf(*current) : nullptr) ring->Pause();
}

void GameGUIController::restartTimer() {
    const auto& current = GameManager::Instance().currentPlayer;
    if (auto* ring = current ? ringOf(*current) : nullptr) ring->restartTimer();
}

// --- messages of other devices

bool GameGUIController::senderSpeaksFor(const RealtimeEvent& event, const std::string& seatId) const {
    // The server stamps every event with its sender; a device speaks only
    // for its own player's seat.
    const auto* client = Device::current().find<RealtimeClient>();
    const RoomState* room = client ? client->currentRoom() : nullptr;
    // Outside a room no sender can be matched to a player, so the message is refused.
    if (!room) return false;
    // Finds the sender by actor number and compares his nickname with the seat's id. An actor
    // missing from the room's list speaks for no seat.
    for (const RealtimePlayer& player : room->players)
        if (player.actorNumber == event.senderActor) return player.nickName == seatId;
    return false;
}

void GameGUIController::receiveRemote(const RealtimeEvent& event, const MatchInput& input) {
    if (!hasMatch_) return;
    const std::string what = "Match message " + std::to_string(event.code) + " (" + describeInput(input) + ")";
    // The seat number comes from the message, so its range is tested before it indexes
    // playerObjects; the test below stops at a bad number.
    const bool known = input.seat >= 0 && input.seat < static_cast<int>(playerObjects.size());
    if (!known || !senderSpeaksFor(event, playerObjects[static_cast<std::size_t>(input.seat)]->id)) {
        logWarning(what + " refused: actor " + std::to_string(event.senderActor) + " does not play that seat");
        return;
    }
    MatchFacts facts;
    // The two zeros stand where receiveDigest puts the turn number and the digest.
    lockstep_.receive({ReceivedInput::Kind::Input, input, 0, 0, what}, facts);
    takeFacts(facts);
}

void GameGUIController::receiveDigest(const RealtimeEvent& event) {
    const auto* text = std::get_if<std::string>(&event.payload);
    const auto fields = text ? numberFields(event.payload, 2) : std::nullopt;
    const std::size_t cut = text ? text->rfind(';') : std::string::npos;
    // Sixteen hex digits of four bits each fill the 64-bit digest exactly, so the loop below can
    // neither overflow it nor leave it short.
    if (!fields || cut == std::string::npos || text->size() - cut - 1 != 16) {
        logWarning("TurnDigest ignored: malformed");
        return;
    }
    const int seat = (*fields)[0];
    std::uint64_t digest = 0;
    for (char c : text->substr(cut + 1)) {
        // Only lower-case letters are accepted; an upper-case digit makes the whole message
        // malformed.
        const int nibble = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (nibble < 0) {
            logWarning("TurnDigest ignored: malformed");
            return;
        }
        // Each digit moves the earlier ones up by four bits: "1f" gives 1, then 1 * 16 + 15 = 31.
        digest = digest << 4 | static_cast<std::uint64_t>(nibble);
    }
    if (seat < 0 || seat >= static_cast<int>(playerObjects.size()) ||
        !senderSpeaksFor(event, playerObjects[static_cast<std::size_t>(seat)]->id)) {
        logWarning("TurnDigest refused: actor " + std::to_string(event.senderActor) + " does not play seat " + std::to_string(seat));
        return;
    }
    MatchFacts facts;
    // The input serves to carry the seat; the Digest kind marks the entry as a comparison and not
    // a turn end.
    lockstep_.receive({ReceivedInput::Kind::Digest, {InputKind::EndTurn, seat}, (*fields)[1], digest, "TurnDigest"}, facts);
    takeFacts(facts);
}

// Sorts messages by code and tests the payload's type before using it. A payload of the wrong type
// is dropped, in some cases with a warning.
void GameGUIController::OnEvent(const RealtimeEvent& event) {
    switch (event.code) {
        case code(EnumPhoton::NextPlayerTurn): {
            const auto* seat = std::get_if<std::int32_t>(&event.payload);
            if (!seat) {
                logWarning("NextPlayerTurn ignored: no seat number");
                return;
            }
            receiveRemote(event, {InputKind::EndTurn, *seat});
            return;
        }
        case code(EnumPhoton::FinishedGame): {
            const auto* id = std::get_if<std::string>(&event.payload);
            // A payload that is not text and an id without a seat both become -1 and end in the
            // same warning.
            const int seat = id ? GetPlayerPosition(*id) : -1;
            if (seat < 0) {
                logWarning("FinishedGame ignored: names no seat");
                return;
            }
            receiveRemote(event, {InputKind::Finish, seat});
            return;
        }
        case kTurnDigest: receiveDigest(event); return;
        case code(EnumPhoton::ReadyToPlay): {
            // Only the master sends a mode (0..2); everybody else sends 10.
            const auto* value = std::get_if<std::int32_t>(&event.payload);
            if (value && *value >= 0 && *value <= 2) {
                // The range test above keeps the cast within the three modes; another value, such
                // as 10, leaves both fields as they were.
                setup_.mode = static_cast<MyGameMode>(*value);
                setup_.modeKnown = true;
            }
            return;
        }
        case code(EnumPhoton::boardSet): {
            if (const auto* payload = std::get_if<std::string>(&event.payload)) applyBoardSet(*payload);
            return;
        }
        default: return;
    }
}

}  // namespace parvanta
