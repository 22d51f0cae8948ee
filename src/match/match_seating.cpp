// Seating and the start of a match: from the seats of the setup to seated
// players, a coloured and turned board, prizes, locks, the fee, and the wait
// until every seat is ready.
#include <algorithm>

#include "match/game_dice_controller.h"
#include "match/ludo_game_controller.h"
#include "match/ludo_pawn_controller.h"
#include "match/match_controller.h"
#include "match/match_journal.h"
#include "match/player_avatar_controller.h"
#include "match/player_object.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/raise_event.h"
#include "player/analytics_log.h"
#include "player/static_strings.h"
#include "rules/board_layout.h"
#include "rules/match_state.h"
#include "rules/seat_ids.h"
#include "wire/match_codes.h"
#include "wire/number_text.h"

namespace parvanta {

// Runs once the setup is known, in an order the steps depend on: the seats are sorted before they
// are placed, placed before the presenter and the match state use them, and the state exists
// before absent players are marked and early messages handled.
void MatchController::runSetup() {
    auto* client = Device::current().find<RealtimeClient>();
    if (client) client->setKeepAliveInBackground(StaticStrings::matchKeepAliveSeconds);
    // Must precede logMatchStart, which lowers the number to 2 for a private table.
    requiredToStart_ = setup_.requiredPlayers;
    timers_.configure(setup_.turnSeconds, setup_.timeoutEndsTurn);
    logMatchStart();

    const bool master = client && client->isMasterClient();
    // Only the master's ReadyToPlay carries the mode; the other devices send a fixed 10 in its
    // place.
    raiseToOthers(code(RoomEventCode::ReadyToPlay), master ? static_cast<std::int32_t>(setup_.mode) : 10);

    // Works on the setup's own seat order, with the local seat first, and so does not need the
    // sorted seats.
    chooseRotation();
    standings_.chargeEntryFee();

    // The local seat first in the setup, then the opponents in slot order.
    myId_ = setup_.seats.empty() ? std::string() : setup_.seats.front().id;
    playerObjects_.clear();
    for (const SeatSetup& seat : setup_.seats) playerObjects_.push_back(std::make_shared<PlayerObject>(seat.name, seat.id, seat.avatar));
    // Each device lists itself first in its setup. Sorting by id gives them all the same seat
    // numbers, which the facts and inputs of the match refer to.
    std::stable_sort(playerObjects_.begin(), playerObjects_.end(),
                     [](const auto& a, const auto& b) { return seatIdLess(a->id, b->id); });
    // A missing id gives a negative seat, which becomes seat 0 so that the later indexing stays in
    // range.
    myIndex_ = std::max(0, seatOf(myId_));
    seatPlayers();
    // Attached once the seats are filled and placed, because the presenter keeps a pointer to this
    // list and shows facts on its dice and pawns.
    presenter_.attach(engine(), playerObjects_, myIndex_, rules_, timers_,
                      {.turnShown = [this] { setTurn(); },
                       .placed = [this](const MatchFact& fact) { standings_.showPlaced(fact); },
                       .gone = [this](const MatchFact& fact) { standings_.showGone(fact); },
                       .matchOver = [this] { standings_.showResults(); },
                       .idle = [this] { driveIdle(); }});
    presenter_.announcer().attach(statusLine, myIndex_);

    const int seats = static_cast<int>(playerObjects_.size());
    int first = setup_.firstSeat;
    // With four seats the valid numbers are 0 to 3, so a first seat of 4 or of -1 falls back to 0.
    if (first < 0 || first >= seats) {
        logWarning("First seat " + std::to_string(first) + " is no seat of this match; seat 0 begins");
        first = 0;
    }
    // createMatchState reads the first seat back from the presenter, so this has to be set before
    // the state is made.
    presenter_.showSeat(first);
    if (room_) room_->follow(this);  // the connection shows late home locks on the seats

    standings_.seated(playerObjects_, myIndex_, myId_);
    for (const auto& seat : playerObjects_)
        if (seat->homeLockObjects) seat->homeLockObjects->setActive(modeLocksHome(setup_.mode));
    // Computer seats send no ReadyToPlay. Reporting them here lets the ready count reach the
    // number waitForPlayersToStart asks for.
    for (const auto& seat : playerObjects_)
        if (seat->isBot && room_) room_->computerSeatReady();

    createMatchState();
    announceMatch();
    // Somebody may have left the room before this scene was up. A seat counts as present when an
    // active player in the room has the seat's id as nickname; the others are marked once the
    // match state exists.
    if (!setup_.offline && client && client->currentRoom()) {
        const auto& present = client->currentRoom()->players;
        for (int i = 0; i < seats; ++i) {
            const auto& seat = *playerObjects_[static_cast<std::size_t>(i)];
            if (seat.isBot) continue;
            const bool here = std::any_of(present.begin(), present.end(),
                                          [&](const RealtimePlayer& p) { return p.nickName == seat.id && !p.isInactive; });
            if (!here) setPlayerDisconnected(i);
        }
    }
    // After the absent seats have been marked, too few players may be left, so this is checked
    // before the wait begins.
    standings_.checkIfOver();
    waitForPlayersToStart();
    requestBanner();
    // Last, because these messages are handled like live ones and need the seats, the presenter
    // and the match state in place.
    takeEarlyMessages();
}

// Besides logging, this hides the chat button offline and changes the number of players needed at
// a private table.
void MatchController::logMatchStart() {
    auto& analytics = Device::current().state<AnalyticsLog>();
    if (setup_.offline) {
        if (chatButton) chatButton->setActive(false);
        analytics.logEvent("offlineGameStart");
    } else if (setup_.type == MyGameType::TwoPlayer) {
        analytics.logEvent("online2PlayerGameStart");
    } else if (setup_.type == MyGameType::FourPlayer) {
        analytics.logEvent("online4PlayerGameStart");
    } else {
        analytics.logEvent("onlinePrivateGameStart");
    }
    // Tested apart from the chain above, so an online private table logs two events,
    // onlinePrivateGameStart and privateGameStart.
    if (setup_.type == MyGameType::Private) {
        analytics.logEvent("privateGameStart");
        // Replaces the number from the setup: a private match begins as soon as two seats are
        // ready.
        requiredToStart_ = 2;
    }
}

void MatchController::takeEarlyMessages() {
    // Replays the messages in the order they were kept, each to the rules controller first and
    // then to this controller.
    for (const RealtimeEvent& event : MatchLink::takeEarlyMessages()) {
        if (rules_) rules_->onEvent(event);
        onEvent(event);
    }
}

// Ids and computer flags are collected in sorted seat order, so seat i of the state is
// playerObjects_[i] everywhere else.
void MatchController::createMatchState() {
    std::vector<std::string> ids;
    std::vector<bool> computer;
    for (const auto& seat : playerObjects_) {
        ids.push_back(seat->id);
        computer.push_back(seat->isBot);
    }
    MatchState state = newMatchState(setup_.mode, setup_.fee, ids, computer, presenter_.shownSeat(), setup_.computerScript);
    // The rules see the board from seat 0; this screen turns it so that its
    // own player sits at the bottom. The two must be the same board turned.
    const int mine = state.seats[static_cast<std::size_t>(myIndex_)].quarter;
    // Counts each quarter from the local one. With kSlots at 4, the local seat in quarter 1 and
    // another in quarter 0, the sum is (0 - 1 + 4) % 4 = 3, so that seat should be in slot 3.
    // Adding kSlots keeps the result from going negative. A mismatch is logged and the match still
    // starts.
    for (std::size_t i = 0; i < state.seats.size(); ++i)
        if ((state.seats[i].quarter - mine + kSlots) % kSlots != playerObjects_[i]->slot)
            logError("Seat " + std::to_string(i) + " sits in slot " + std::to_string(playerObjects_[i]->slot) +
                     ", not where the rules turn its quarter");
    // The state is moved into the link, which owns it from here on; later readers such as
    // announceMatch go through link_.state().
    link_.begin(std::move(state), !setup_.offline);
}

// Decides how the board's colours are turned. Offline the draw stays on this device, and online
// the master draws and tells each opponent its own value, so that a player has the same colour on
// every screen.
void MatchController::chooseRotation() {
    auto* client = Device::current().find<RealtimeClient>();
    RandomSource& random = Device::current().random();
    if (setup_.offline) {
        boardRotation_ = random.range(0, 4);
        showBoardRotation();
        return;
    }
    if (!client || !client->isMasterClient()) return;  // waits for boardSet
    boardRotation_ = random.range(0, 4);
    showBoardRotation();
    const std::size_t opponents = setup_.seats.empty() ? 0 : setup_.seats.size() - 1;
    std::string payload;
    for (std::size_t i = 0; i < opponents; ++i) {
        // The opponents' values continue from the master's, modulo 4. With rotation 1, a single
        // opponent sits opposite and gets 3, while three opponents get 2, 3 and 0 in slot order.
        const int value = opponents == 1 ? (boardRotation_ + 2) % 4 : (boardRotation_ + static_cast<int>(i) + 1) % 4;
        // Each opponent adds an id and a value, both closed by a semicolon, which is the form
        // applyBoardSet splits again.
        payload += setup_.seats[i + 1].id + ";" + std::to_string(value) + ";";
    }
    raiseToOthers(code(RoomEventCode::boardSet), payload);
}

// Looks for this device's id in the list and takes the token after it. For "b;3;" the tokens are
// "b", "3" and an empty one, so the device with id b gets 3. Without its id in the payload the
// rotation stays as it was.
void MatchController::applyBoardSet(const std::string& payload) {
    std::vector<std::string> tokens;
    std::size_t start = 0;
    for (std::size_t cut; (cut = payload.find(';', start)) != std::string::npos; start = cut + 1)
        tokens.push_back(payload.substr(start, cut - start));
    tokens.push_back(payload.substr(start));
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i] != myId_) continue;
        // An id in last place has no value after it and is treated like one whose value is not a
        // number: the rotation is kept.
        const auto value = i + 1 < tokens.size() ? parseInt(tokens[i + 1]) : std::nullopt;
        if (!value) {
            logWarning("boardSet ignored: no rotation value after this device's id");
            return;
        }
        boardRotation_ = *value;
        showBoardRotation();
        return;
    }
}

void MatchController::showBoardRotation() {
    const Color base[4] = {colorYellow, colorGreen, colorRed, colorBlue};
    const char* const baseNames[4] = {"Yellow", "Green", "Red", "Blue"};
    // Anything other than 0, 1 or 2 counts as 3, which keeps the colour index below in range
    // whatever number a message brought.
    const int r = boardRotation_ == 0 || boardRotation_ == 1 || boardRotation_ == 2 ? boardRotation_ : 3;
    // Rotation 1 turns the board by -270 degrees and rotation 3 by -90. Rotation 0 leaves the
    // board as it stands in the scene.
    if (ludoBoard && r != 0) ludoBoard->rotation = -90.0f * static_cast<float>(4 - r);
    for (int s = 0; s < 4; ++s) {
        // Moves the colours along the slots to match the turned board: with r at 3, slot 0 is blue
        // and slot 2, from (2 + 3) % 4 = 1, is green. The names below use the same index, so
        // colour and label agree.
        const Color colour = base[(s + r) % 4];
        if (s < static_cast<int>(diceBackgrounds.size()) && diceBackgrounds[s]) diceBackgrounds[s]->color = colour;
        if (s < static_cast<int>(playersPawnsColors.size()))
            for (Element* image : playersPawnsColors[s].objectsArray) image->color = colour;
        const char* name = baseNames[(s + r) % 4];
        if (s < static_cast<int>(playersPawns.size()))
            for (Element* pawnElement : playersPawns[s].objectsArray)
                if (auto* pawn = pawnElement->get<LudoPawnController>()) {
                    pawn->colourName = name;
                    // Called after the name has changed, so that the pawn's description is made
                    // with the new colour.
                    pawn->describe();
                }
        if (Element* dice = s < static_cast<int>(playersDice.size()) ? playersDice[s] : nullptr)
            if (auto* controller = dice->get<GameDiceController>()) controller->setColourName(name);
    }
}

namespace {

// Gives null for an index past the end, so scenes with shorter lists need no check of their own.
// Only the upper end is tested; the caller must not pass a negative index.
template <class T>
T* at(const std::vector<T*>& list, int i) {
    return i < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(i)] : nullptr;
}

}  // namespace

// Places the seats around the board starting from the local one, which therefore gets slot 0, and
// ties each seat to the dice, pawns, ring and panel of its slot. Needs myIndex_ and the sorted
// seats.
void MatchController::seatPlayers() {
    const int seats = static_cast<int>(playerObjects_.size());
    std::vector<bool> used(4, false);
    auto hideSlot = [this](int s) {
        if (Element* panel = at(players, s)) panel->setActive(false);
        if (s < static_cast<int>(playersPawns.size()))
            for (Element* pawn : playersPawns[s].objectsArray) pawn->setActive(false);
        // An empty slot shows no dice either.
        if (Element* background = at(diceBackgrounds, s)) background->setActive(false);
        if (Element* dice = at(playersDice, s)) dice->setActive(false);
    };
    int slot = 0;
    for (int k = 0; k < seats; ++k) {
        // Goes through the seats in order and wraps around at the end: with four seats and the
        // local one at 2, the order is 2, 3, 0, 1.
        const int seatIndex = (myIndex_ + k) % seats;
        // With three seats and the local one at 1, seats 1 and 2 take slots 0 and 1, then seat 0
        // skips to slot 3. With the local one at 0, nothing wraps and slot 3 stays empty. So the
        // gap lies between the same two players on every screen.
        if (k > 0 && seatIndex == 0 && seats == 3) ++slot;  // the empty slot lies between highest and lowest id
        int s = slot;
        if (seats == 2 && k == 1) s = 2;  // two players sit on the diagonal
        // The board has four slots, so further seats are left without one.
        if (s > 3) break;
        ++slot;
        used[s] = true;
        PlayerObject& seat = *playerObjects_[seatIndex];
        seat.slot = s;
        seat.timer = timers_.rings[s];
        seat.chatBubble = at(playersChatBubbles, s);
        seat.chatBubbleText = at(playersChatBubblesText, s);
        seat.chatBubbleEmoji = at(playersChatBubblesEmoji, s);
        seat.chatBubbleMeme = at(playersChatBubblesMeme, s);
        // Read without a bounds check, like the rings, pawns, locks and panels here: those lists
        // need an entry for each slot in use, while the lists read through at may be shorter.
        seat.dice = playersDice[s];
        // Tells the dice its seat number, which differs from the slot whenever the local player is
        // not seat 0.
        if (auto* dice = seat.dice->get<GameDiceController>()) dice->seatIndex = seatIndex;
        // Emptied first so that seating again does not add the pawns twice. Their order in the
        // slot's list becomes the pawn number by which the match facts name them.
        seat.pawns.clear();
        for (Element* pawnElement : playersPawns[s].objectsArray) {
            auto* pawn = pawnElement->get<LudoPawnController>();
            pawn->setPlayerIndex(seatIndex);
            seat.pawns.push_back(pawn);
        }
        seat.homeLockObjects = homeLockObjects[s];
        seat.avatarObject = players[s];
        // Every seat's avatar, this player's own included, opens its player info.
        if (Element* button = at(playersAvatarsButton, s)) {
            // The handler keeps its own copy of the id, since it runs long after this loop and its
            // reference have gone.
            const std::string id = seat.id;
            button->onClick = [this, id] { avatarClicked(id); };
        }
    }
    // Hidden only after all seats are placed, because the used slots need not be consecutive: two
    // players occupy 0 and 2, which leaves 1 and 3 to hide.
    for (int s = 0; s < 4; ++s)
        if (!used[s]) hideSlot(s);
    for (int i = 0; i < seats; ++i) {
        PlayerObject& seat = *playerObjects_[i];
        // The local player's seat is named by its index, so that no name a
        // player chooses can mislabel the table.
        if (setup_.offline) seat.name = i == myIndex_ ? "You" : "Computer" + std::to_string(i + 1);
        // Online, the local player reads "You" on the screen while seat.name keeps the real name.
        const std::string shownName = i == myIndex_ ? "You" : seat.name;
        if (Element* button = seat.slot >= 0 ? at(playersAvatarsButton, seat.slot) : nullptr)
            button->label = "Player info: " + shownName;
        if (auto* panel = seat.avatarObject ? seat.avatarObject->get<PlayerAvatarController>() : nullptr) {
            if (panel->Name) panel->Name->text = shownName;
            // A seat without an avatar keeps the picture the panel already has.
            if (panel->Avatar && !seat.avatar.empty()) panel->Avatar->image = seat.avatar;
        }
    }
}

// Checks again and again through a timer until the match can begin. modeSettled is asked only once
// enough seats are ready, so its waiting time does not start earlier. Without a room the condition
// is not met and the checking continues.
void MatchController::waitForPlayersToStart() {
    // The room's ready count is the connection's: it counts ReadyToPlay.
    if (room_ && room_->readySeats() >= requiredToStart_ && modeSettled()) {
        // The state was made with the mode known at setup, and the master's may have come in
        // since. It has to be adopted before Begin, so that the first roll already follows it.
        link_.adoptMode(setup_.mode);
        applyLocal({InputKind::Begin});
        return;
    }
    after(0.1, [this] { waitForPlayersToStart(); });
}

// Reached through the HomeLocks interface after the room was told to follow this match. It changes
// only the locks on the screen and leaves each seat's canEnterHome alone.
void MatchController::lockHomes() {
    for (const auto& seat : playerObjects_)
        if (seat && seat->homeLockObjects) seat->homeLockObjects->setActive(true);
}

bool MatchController::modeSettled() {
    // A guest of a private room learns the mode from the master's
    // ReadyToPlay; every device must play the same rules from the first roll.
    auto* client = Device::current().find<RealtimeClient>();
    // In these cases there is no mode to wait for. The master test is made on each call, so a
    // guest who becomes master while waiting stops waiting at once.
    if (setup_.offline || setup_.type != MyGameType::Private || !client || client->isMasterClient()) return true;
    if (setup_.modeKnown) return true;
    // A master who left before his scene started never says it: after a
    // while the match goes ahead with the mode this device has.
    if (modeWaitSince_ < 0) modeWaitSince_ = engine().now();
    // The first call that gets this far notes the time, a negative value meaning not yet noted.
    // Later calls compare with it and answer false until kModeWait has passed.
    if (engine().now() - modeWaitSince_ < kModeWait) return false;
    logWarning(std::string("No mode came from the master; the match is played as ") + modeName(setup_.mode));
    return true;
}

void MatchController::requestBanner() {
    // No ad network is reachable: the banner is a house banner drawn by the
    // page; only the request is recorded.
    engine().media().record(engine().now(), MediaKind::Animation, "BannerRequested", "Banner");
}

// The match's start for the journal, read from the match state; only the
// table kind and the screen's slots are this device's own.
void MatchController::announceMatch() {
    auto& journal = Device::current().state<MatchJournal>();
    // Without a listener the start is not put together at all. It also needs the state, so
    // createMatchState has to run before this.
    if (!journal.listening() || !hasMatch()) return;
    const MatchState& state = link_.state();
    MatchStart start;
    start.mode = static_cast<int>(state.mode);
    start.type = static_cast<int>(setup_.type);
    start.fee = state.fee;
    start.firstSeat = state.current;
    start.mySeat = myIndex_;
    for (std::size_t i = 0; i < state.seats.size(); ++i) {
        // The slot depends on the screen, so two devices report different slots and path squares
        // for the same seat, while ids and seat order agree.
        const int slot = playerObjects_[i]->slot;
        SeatInfo info{state.seats[i].id, state.seats[i].computer, slot, {}};
        const auto& path = slotPath(slot);
        info.pathSquares.assign(path.begin(), path.end());
        start.seats.push_back(std::move(info));
    }
    start.protectedSquares = protectedSquares();
    // Taken from the state's script, so the journal holds the computer values this match was
    // created with.
    start.botDiceValues = state.script.dice;
    start.botDelays = state.script.delays;
    journal.started(start);
}

}  // namespace parvanta
