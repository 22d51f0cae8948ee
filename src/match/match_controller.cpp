/*
 * Ties together the seats, the match link, the standings and the windows of one match. Local
 * inputs enter through applyLocal and received ones through receiveRemote; in both, link_ fills a
 * list of facts and takeFacts carries on from there. Departures and turn digests follow the same
 * path through link_ calls of their own, while resumeMatch replaces the whole state. The object is
 * registered with the realtime client from awake to onDestroy.
 */
#include "match/match_controller.h"
#include "match/player_info_controller.h"

#include "match/ludo_game_controller.h"
#include "match/player_avatar_controller.h"
#include "match/player_object.h"
#include "platform/device.h"
#include "platform/log.h"
#include "player/static_strings.h"
#include "wire/match_codes.h"

namespace parvanta {

// The addresses of room, record and rules are kept, so these objects must outlive the controller's
// use of them. setup has been moved from by the time standings_ is attached, which is why the
// member setup_ is passed there.
void MatchController::setUp(MatchSetup setup, Wallet& wallet, const MyPlayerData& record, MatchRoom& room,
                            LudoGameController& rules) {
    room_ = &room;
    record_ = &record;
    setup_ = std::move(setup);
    rules_ = &rules;
    standings_.attach(engine(), setup_, &wallet, &record, &room,
                      {.finishMe = [this] { finishMe(); }, .stopTimers = [this] { timers_.stopAll(); }});
}

void MatchController::awake() {
    if (auto* client = Device::current().find<RealtimeClient>()) client->addCallbackTarget(this);
}

void MatchController::onDestroy() {
    if (auto* client = Device::current().find<RealtimeClient>()) client->removeCallbackTarget(this);
    // The seats point into this scene: nobody may reach them once it is gone.
    if (room_) room_->follow(nullptr);
}

void MatchController::start() {
    runSetup();
}

// Reacts to the change from up to down, so holding the back key for many frames counts as one
// press.
void MatchController::update(double) {
    const bool pressed = engine().backKeyDown && !backHeld_;
    backHeld_ = engine().backKeyDown;
    if (pressed) handleBackKey();
}

// Each press closes at most one window, the first one shown in list order. With the chat open over
// the pause menu, the first press closes the chat, the second the menu, and a third opens the menu
// again.
void MatchController::handleBackKey() {
    auto shown = [](const Element* window) { return window && window->activeInHierarchy(); };
    // The results are the match's end: the back key does not dismiss them.
    if (shown(standings_.resultsPanel)) return;
    // The windows a player opens over the pause menu come first.
    for (Element* window : {playerInfoWindow, chatWindow, gameInfoClassic, gameInfoMaster, gameInfoQuick,
                            standings_.leaveWindow, standings_.tipPanel, pauseMenu}) {
        if (!shown(window)) continue;
        window->setActive(false);
        return;
    }
    if (pauseMenu) pauseMenu->setActive(true);
}

// Gives the index of the first seat with this id, or -1; callers must test for that before
// indexing playerObjects_.
int MatchController::seatOf(const std::string& id) const {
    for (std::size_t i = 0; i < playerObjects_.size(); ++i)
        if (playerObjects_[i]->id == id) return static_cast<int>(i);
    return -1;
}

// Returns false when link_ refuses the input, and then no facts are taken. The announcement is
// handed to link_ rather than made here.
bool MatchController::applyLocal(const MatchInput& input, const std::function<void()>& announce) {
    // The scratch list is empty again before any input its facts lead to.
    if (!link_.applyLocal(input, announce, scratch_)) return false;
    takeFacts(scratch_);
    return true;
}

// There is no result to test: takeFacts runs on whatever link_ left in the list, which is local to
// this call and separate from scratch_.
void MatchController::receiveRemote(const RealtimeEvent& event, const MatchInput& input) {
    MatchFacts facts;
    link_.receive(event, input, facts);
    takeFacts(facts);
}

// Every check comes before the first change, so a refused state leaves the running match as it
// was. The ids must agree seat by seat, in the same order.
bool MatchController::resumeMatch(MatchState state) {
    if (!hasMatch() || state.seats.size() != playerObjects_.size()) return false;
    for (std::size_t i = 0; i < state.seats.size(); ++i)
        if (state.seats[i].id != playerObjects_[i]->id) return false;
    // Needs the state before it is moved into link_; the lines after the move read link_.state()
    // instead.
    rebuildSquares(state);
    link_.restart(std::move(state));
    presenter_.showWhole(link_.state());
    standings_.setPlaying(playingSeats(link_.state()));
    return true;
}

// When noteDeparture returns false nothing is counted, so requiredToStart_ is not lowered for that
// call. Once the results are shown, a departure is still counted but no longer becomes an input of
// the match.
void MatchController::setPlayerDisconnected(int seat) {
    if (!link_.noteDeparture(seat)) return;
    --requiredToStart_;
    if (standings_.resultsShown()) return;
    MatchFacts facts;
    link_.receiveDeparture(seat, facts);
    takeFacts(facts);
}

void MatchController::onPlayerLeftRoom(const RealtimePlayer& player) {
    logInfo("Player disconnected: " + player.nickName);
    const int seat = seatOf(player.nickName);
    if (seat >= 0) setPlayerDisconnected(seat);
    // Asked after the departure has been dealt with, so the check sees the match without the
    // player who left.
    if (hasMatch()) standings_.checkIfOver();
}

// get_if gives null when the payload holds another type, so a wrongly typed event is dropped
// before its value is used.
void MatchController::onEvent(const RealtimeEvent& event) {
    switch (event.code) {
        case code(RoomEventCode::NextPlayerTurn): {
            const auto* seat = std::get_if<std::int32_t>(&event.payload);
            if (!seat) {
                logWarning("NextPlayerTurn ignored: no seat number");
                return;
            }
            receiveRemote(event, {InputKind::EndTurn, *seat});
            return;
        }
        case code(RoomEventCode::FinishedGame): {
            const auto* id = std::get_if<std::string>(&event.payload);
            const int seat = id ? seatOf(*id) : -1;
            if (seat < 0) {
                logWarning("FinishedGame ignored: names no seat");
                return;
            }
            receiveRemote(event, {InputKind::Finish, seat});
            return;
        }
        case kTurnDigest: {
            MatchFacts facts;
            link_.receiveDigest(event, facts);
            takeFacts(facts);
            return;
        }
        case code(RoomEventCode::SendChatMessage):
        case code(RoomEventCode::SendChatEmojiMessage):
        case code(RoomEventCode::SendChatMemeMessage):
            chat_.attach(statusLine);
            chat_.receive(event, playerObjects_, engine().now());
            return;
        case code(RoomEventCode::boardSet): {
            if (const auto* payload = std::get_if<std::string>(&event.payload)) applyBoardSet(*payload);
            return;
        }
        case code(RoomEventCode::ReadyToPlay): {
            // Only the master sends a mode (0..2); everybody else sends 10.
            const auto* value = std::get_if<std::int32_t>(&event.payload);
            // The range is tested before the cast, so a 10 leaves both the mode and modeKnown
            // untouched.
            if (value && *value >= 0 && *value <= 2) {
                setup_.mode = static_cast<MyGameMode>(*value);
                setup_.modeKnown = true;
            }
            return;
        }
        default: return;
    }
}

// --- buttons

void MatchController::avatarClicked(const std::string& id) {
    // An unknown id falls back to seat 0, which makes the following test for an empty seat list
    // necessary before indexing.
    int s = seatOf(id);
    if (s < 0) s = 0;
    if (playerObjects_.empty()) return;
    const PlayerObject& seat = *playerObjects_[static_cast<std::size_t>(s)];
    const auto* panel = seat.avatarObject ? seat.avatarObject->get<PlayerAvatarController>() : nullptr;
    if (!panel || !panel->Active || !playerInfo) return;
    // This player's own figures are the record's; other seats carry theirs.
    const bool mine = s == myIndex_;
    playerInfo->showPlayerInfo(seat.avatar, mine ? "You" : seat.name, mine && record_ ? *record_ : seat.data);
    if (onSeatInfoShown) onSeatInfoShown(seat.id);
}

void MatchController::gameInfoClicked() {
    Element* panel = nullptr;
    switch (setup_.mode) {
        case MyGameMode::Classic: panel = gameInfoClassic; break;
        case MyGameMode::Master: panel = gameInfoMaster; break;
        case MyGameMode::Quick: panel = gameInfoQuick; break;
    }
    if (panel) panel->setActive(true);
}

void MatchController::toggleChatWindow() {
    // Flips the window's own flag, whether or not a hidden parent keeps it off the screen at the
    // moment.
    if (chatWindow) chatWindow->setActive(!chatWindow->activeSelf());
}

void MatchController::shareScreenshot() {
    // One request: the page shares the board's picture with the text where
    // it can, the text alone where it cannot.
    engine().media().record(engine().now(), MediaKind::Share, shareScreenshotText(), kScreenshotShare);
}

}  // namespace parvanta
