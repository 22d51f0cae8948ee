// Match setup and seating: from the opponent slots left by matchmaking to
// seated players, a coloured and turned board, prizes, locks and the wait
// until every seat is ready.
#include <algorithm>

#include "match/game_finish_scrpt.h"
#include "match/ludo_game_controller.h"
#include "match/game_gui_controller.h"
#include "match/match_journal.h"
#include "match/player_avatar_controller.h"
#include "match/player_object.h"
#include "match/update_player_timer.h"
#include "platform/device.h"
#include "platform/log.h"
#include "player/analytics_log.h"
#include "player/bounded_sum.h"
#include "player/wallet.h"
#include "player/game_manager.h"
#include "match/match_inbox.h"
#include "wire/number_text.h"
#include "player/static_game_variables.h"
#include "player/static_strings.h"
#include "rules/board_layout.h"
#include "rules/match_state.h"
#include "rules/prizes.h"
#include "rules/seat_ids.h"
#include "match/game_dice_controller.h"
#include "match/ludo_path_object_controller.h"
#include "match/ludo_pawn_controller.h"
#include "platform/raise_event.h"
#include "wire/match_codes.h"

namespace parvanta {

// The setup is taken over by value, but the wallet, the record and the rules are kept as pointers:
// they must outlive their use by this controller.
void GameGUIController::setUp(MatchSetup setup, Wallet& wallet, const MyPlayerData& record, LudoGameController& rules) {
    rules_ = &rules;
    setup_ = std::move(setup);
    wallet_ = &wallet;
    record_ = &record;
}

void GameGUIController::awake() {
    if (auto* client = Device::current().find<RealtimeClient>()) client->addCallbackTarget(this);
}

void GameGUIController::onDestroy() {
    // The client holds a bare pointer to this object from awake() on, so it must be taken off the
    // list before the object goes.
    if (auto* client = Device::current().find<RealtimeClient>()) client->removeCallbackTarget(this);
    // The seats point into this scene: nobody may reach them once it is gone.
    GameManager& gm = GameManager::Instance();
    gm.playerObjects.clear();
    gm.currentPlayer.reset();
}

void GameGUIController::start() { runSetup(); }

void GameGUIController::update(double) {
    if (engine().backKeyDown && pauseMenu) pauseMenu->setActive(true);
}

bool GameGUIController::isOfflineMatch() const {
    return setup_.offline;
}

// The order of the steps carries the setup. Ids are collected before seats are sorted, seats are
// placed before the match state is made, and the state exists before the journal, the room check
// and the early messages use it.
void GameGUIController::runSetup() {
    GameManager& gm = GameManager::Instance();
    auto* client = Device::current().find<RealtimeClient>();
    if (client) client->setKeepAliveInBackground(StaticStrings::photonDisconnectGameSceneTimeout);
    requiredToStart = setup_.requiredPlayers;
    // The rings get their length and their timeout rule here, before the first turn can start one.
    for (Element* ring : PlayersTimers)
        if (auto* timer = ring ? ring->get<UpdatePlayerTimer>() : nullptr) {
            timer->playerTime = setup_.turnSeconds;
            timer->timeoutEndsTurn = setup_.timeoutEndsTurn;
        }

    auto& analytics = Device::current().state<AnalyticsLog>();
    const bool offline = isOfflineMatch();
    if (offline) {
        if (chatBtn) chatBtn->setActive(false);
        analytics.logEvent("offlineGameStart");
    } else if (setup_.type == MyGameType::TwoPlayer) {
        analytics.logEvent("online2PlayerGameStart");
    } else if (setup_.type == MyGameType::FourPlayer) {
        analytics.logEvent("online4PlayerGameStart");
    } else {
        analytics.logEvent("onlinePrivateGameStart");
    }
    if (setup_.type == MyGameType::Private) {
        analytics.logEvent("privateGameStart");
        // Replaces the number taken from the setup above: a private match starts with two ready
        // seats, however many were asked for.
        requiredToStart = 2;
    }

    const bool master = client && client->isMasterClient();
    // Only the master's message carries the mode; a guest sends 10 in its place.
    raiseToOthers(code(EnumPhoton::ReadyToPlay), master ? static_cast<std::int32_t>(setup_.mode) : 10);

    // The local seat first, then the opponents in slot order.
    PlayersIDs.clear();
    names.clear();
    avatars.clear();
    for (const SeatSetup& seat : setup_.seats) {
        PlayersIDs.push_back(seat.id);
        names.push_back(seat.name);
        avatars.push_back(seat.avatar);
    }

    chooseRotation();
    chargeEntryFee();

    currentPlayerIndex = 0;
    if (auto* pictures = StaticGameVariablesController::find()) {
        emojiSprites = pictures->emoji;
        memeSprites = pictures->meme;
    }
    // The local player is the first entry only in the setup's order. His id is kept now, because
    // after the sort below it is the only way to find his seat again.
    myId = PlayersIDs.empty() ? std::string() : PlayersIDs.front();

    playerObjects.clear();
    for (std::size_t i = 0; i < PlayersIDs.size(); ++i)
        playerObjects.push_back(std::make_shared<PlayerObject>(names[i], PlayersIDs[i], avatars[i]));
    // Seat numbers travel between devices, so each device must reach the same order from the same
    // ids, whatever order its own setup had.
    std::stable_sort(playerObjects.begin(), playerObjects.end(),
                     [](const auto& a, const auto& b) { return seatIdLess(a->id, b->id); });
    ActivePlayersInRoom = static_cast<int>(playerObjects.size());

    myIndex = 0;
    for (std::size_t i = 0; i < playerObjects.size(); ++i)
        if (playerObjects[i]->id == myId) {
            myIndex = static_cast<int>(i);
            break;
        }
    seatPlayers();

    const int seats = static_cast<int>(playerObjects.size());
    // The first seat counts in the sorted order, so it can be checked and used only after the
    // sort. A number outside the seats falls back to seat 0.
    currentPlayerIndex = setup_.firstSeat;
    if (currentPlayerIndex < 0 || currentPlayerIndex >= seats) {
        logWarning("First seat " + std::to_string(currentPlayerIndex) + " is no seat of this match; seat 0 begins");
        currentPlayerIndex = 0;
    }
    gm.currentPlayer = playerObjects[currentPlayerIndex];
    gm.playerObjects = playerObjects;

    workOutPrizes();

    for (const auto& seat : playerObjects)
        if (seat->homeLockObjects) seat->homeLockObjects->setActive(modeLocksHome(setup_.mode));

    // Computer seats have no device to report them ready, so they are counted here; otherwise the
    // wait for the start would miss them.
    for (const auto& seat : playerObjects)
        if (seat->isBot) ++gm.readyPlayersCount;

    createMatchState(offline);
    announceMatch();
    // A player may have left before this scene was listening to the room. Each human seat without
    // an active room player whose nickname is its id is therefore marked as gone now.
    if (!offline && client && client->currentRoom()) {
        const auto& present = client->currentRoom()->players;
        for (int i = 0; i < seats; ++i) {
            const auto& seat = *playerObjects[static_cast<std::size_t>(i)];
            if (seat.isBot) continue;
            const bool here = std::any_of(present.begin(), present.end(),
                                          [&](const RealtimePlayer& p) { return p.nickName == seat.id && !p.isInactive; });
            if (!here) setPlayerDisconnected(i);
        }
    }
    CheckPlayersIfShouldFinishGame();
    waitForPlayersToStart();
    RequestBanner();
    // Comes last, because a message kept from before the scene was ready can act on the seats and
    // the match state, which must both exist.
    takeEarlyMessages();
}

void GameGUIController::takeEarlyMessages() {
    for (const RealtimeEvent& event : Device::current().state<MatchInbox>().close()) {
        // The rules controller sees each early message before this one does, and the messages keep
        // the order the inbox gives them.
        if (auto* rules = rulesController()) rules->OnEvent(event);
        OnEvent(event);
    }
}

void GameGUIController::createMatchState(bool offline) {
    std::vector<std::string> ids;
    std::vector<bool> computer;
    for (const auto& seat : playerObjects) {
        ids.push_back(seat->id);
        computer.push_back(seat->isBot);
    }
    MatchState state = newMatchState(setup_.mode, setup_.fee, ids, computer, currentPlayerIndex, setup_.computerScript);
    // The rules see the board from seat 0; this screen turns it so that its
    // own player sits at the bottom. The two must be the same board turned.
    const int mine = state.seats[static_cast<std::size_t>(myIndex)].quarter;
    // Adding kSlots before the remainder keeps the difference from going negative. With four
    // slots, a local quarter of 3 and another seat at quarter 0, (0 - 3 + 4) % 4 gives slot 1. A
    // mismatch is only logged; the match goes on.
    for (std::size_t i = 0; i < state.seats.size(); ++i)
        if ((state.seats[i].quarter - mine + kSlots) % kSlots != playerObjects[i]->slot)
            logError("Seat " + std::to_string(i) + " sits in slot " + std::to_string(playerObjects[i]->slot) +
                     ", not where the rules turn its quarter");
    // Online, every turn's state is kept for the desync check.
    lockstep_ = MatchLockstep(std::move(state), !offline);
    // The handler only writes both digests to the journal, its own first, with the turn in the
    // event's value. It captures nothing, so it can be moved to another lockstep object when a
    // match is resumed.
    lockstep_.onDesync = [](int turn, int seat, std::uint64_t mine, std::uint64_t theirs) {
        auto& journal = Device::current().state<MatchJournal>();
        if (!journal.listening()) return;
        MatchEvent event{.kind = MatchEventKind::Desync, .seat = seat, .value = turn};
        event.digests = {mine, theirs};
        journal.record(event);
    };
    leftRoom_.assign(playerObjects.size(), false);
    // Set last: until then applyLocal() and driveIdle() do nothing, so neither can work on a
    // half-made match.
    hasMatch_ = true;
}

void GameGUIController::chooseRotation() {
    auto* client = Device::current().find<RealtimeClient>();
    RandomSource& random = Device::current().random();
    if (isOfflineMatch()) {
        rotationSyncVal = random.range(0, 4);
        boardRotationSet();
        return;
    }
    // A guest draws nothing itself. Its board is turned when the master's message reaches
    // applyBoardSet().
    if (!client || !client->isMasterClient()) return;  // waits for boardSet
    rotationSyncVal = random.range(0, 4);
    boardRotationSet();
    std::vector<std::string> opponents;
    for (std::size_t i = 1; i < setup_.seats.size(); ++i) opponents.push_back(setup_.seats[i].id);
    std::string payload;
    for (std::size_t i = 0; i < opponents.size(); ++i) {
        // Each opponent gets the rotation that puts his own colour at the bottom of his screen.
        // With 3 drawn here, a single opponent sits across the board and gets (3 + 2) % 4 = 1; of
        // several, the first gets (3 + 1) % 4 = 0 and the second 1.
        const int value = opponents.size() == 1 ? (rotationSyncVal + 2) % 4 : (rotationSyncVal + static_cast<int>(i) + 1) % 4;
        payload += opponents[i] + ";" + std::to_string(value) + ";";
    }
    raiseToOthers(code(EnumPhoton::boardSet), payload);
}

// The payload is a flat list of id, value, id, value, each closed by a semicolon. Only the value
// after this device's own id is used; a payload that does not name it changes nothing.
void GameGUIController::applyBoardSet(const std::string& payload) {
    std::vector<std::string> tokens;
    std::size_t start = 0;
    for (std::size_t cut; (cut = payload.find(';', start)) != std::string::npos; start = cut + 1)
        tokens.push_back(payload.substr(start, cut - start));
    tokens.push_back(payload.substr(start));
    const std::string& me = myId;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i] != me) continue;
        const auto value = i + 1 < tokens.size() ? parseInt(tokens[i + 1]) : std::nullopt;
        if (!value) {
            logWarning("boardSet ignored: no rotation value after this device's id");
            return;
        }
        rotationSyncVal = *value;
        boardRotationSet();
        return;
    }
}

// Turns the board picture and gives each slot the colour that then lies under it. For a rotation
// of 1 the board turns by -270 degrees and slots 0 to 3 become green, red, blue and yellow. A
// value other than 0, 1 or 2 counts as 3.
void GameGUIController::boardRotationSet() {
    const Color base[4] = {colorYellow, colorGreen, colorRed, colorBlue};
    const int r = rotationSyncVal == 0 || rotationSyncVal == 1 || rotationSyncVal == 2 ? rotationSyncVal : 3;
    if (ludoBoard && r != 0) ludoBoard->rotation = -90.0f * static_cast<float>(4 - r);
    for (int s = 0; s < 4; ++s) {
        const Color colour = base[(s + r) % 4];
        if (s < static_cast<int>(diceBackgrounds.size()) && diceBackgrounds[s]) diceBackgrounds[s]->color = colour;
        if (s < static_cast<int>(playersPawnsColors.size()))
            for (Element* image : playersPawnsColors[s].objectsArray) image->color = colour;
    }
}

void GameGUIController::chargeEntryFee() {
    if (!wallet_ || !record_) {
        logError("The match was given no wallet: no fee is charged");
        return;
    }
    StringDictionary played;
    played.set(MyPlayerData::GamesPlayedKey,
               formatInt(boundedSum(record_->GetPlayedGamesCount(), 1, MyPlayerData::GamesPlayedKey)));
    // The fee is widened before it is negated, and the raised count of games played goes with it
    // in the same change.
    wallet_->change(Currency::Coins, -static_cast<long long>(setup_.fee), played);
}

// Walks round the table from the local seat, so he takes slot 0 and the others follow in seat
// order. Each taken slot lends the seat its panel, ring, dice, pawns and lock; the slots left over
// are hidden.
void GameGUIController::seatPlayers() {
    const int seats = static_cast<int>(playerObjects.size());
    const bool offline = isOfflineMatch();
    std::vector<bool> used(4, false);
    auto hideSlot = [this](int s) {
        if (s < static_cast<int>(Players.size()) && Players[s]) Players[s]->setActive(false);
        if (s < static_cast<int>(PlayersPawns.size()))
            for (Element* pawn : PlayersPawns[s].objectsArray) pawn->setActive(false);
        // An empty slot shows no dice either.
        if (s < static_cast<int>(diceBackgrounds.size()) && diceBackgrounds[s]) diceBackgrounds[s]->setActive(false);
        if (s < static_cast<int>(PlayersDices.size()) && PlayersDices[s]) PlayersDices[s]->setActive(false);
    };
    int slot = 0;
    for (int k = 0; k < seats; ++k) {
        const int seatIndex = (myIndex + k) % seats;
        // With three seats the gap falls where the order wraps to seat 0. If the local seat is 1,
        // seat 2 takes slot 1 and seat 0 takes slot 3, leaving slot 2 empty; if it is 0, the order
        // never wraps and slot 3 stays empty.
        if (k > 0 && seatIndex == 0 && seats == 3) ++slot;  // the empty slot lies between highest and lowest id
        int s = slot;
        // Two players face each other, so the second takes slot 2 instead of the slot next to the
        // first.
        if (seats == 2 && k == 1 && SecondPlayerOnDiagonal) s = 2;
        if (s > 3) break;
        ++slot;
        used[s] = true;
        PlayerObject& seat = *playerObjects[seatIndex];
        seat.slot = s;
        seat.timer = PlayersTimers[s];
        seat.ChatBubble = s < static_cast<int>(PlayersChatBubbles.size()) ? PlayersChatBubbles[s] : nullptr;
        seat.ChatBubbleText = s < static_cast<int>(PlayersChatBubblesText.size()) ? PlayersChatBubblesText[s] : nullptr;
        seat.ChatbubbleEmoji = s < static_cast<int>(PlayersChatBubblesEmoji.size()) ? PlayersChatBubblesEmoji[s] : nullptr;
        seat.ChatbubbleMeme = s < static_cast<int>(PlayersChatBubblesMeme.size()) ? PlayersChatBubblesMeme[s] : nullptr;
        seat.dice = PlayersDices[s];
        // The dice belongs to the slot, not to the seat, and has to be told whose rolls it shows
        // on this device.
        if (auto* dice = seat.dice->get<GameDiceController>()) dice->seatIndex = seatIndex;
        seat.pawns.clear();
        for (Element* pawnElement : PlayersPawns[s].objectsArray) {
            auto* pawn = pawnElement->get<LudoPawnController>();
            pawn->setPlayerIndex(seatIndex);
            seat.pawns.push_back(pawn);
        }
        seat.homeLockObjects = HomeLockObjects[s];
        seat.AvatarObject = Players[s];
        if (ActivePlayers.size() < 4) ActivePlayers.resize(4, nullptr);
        ActivePlayers[s] = Players[s];
        if (s != 0 && s < static_cast<int>(PlayersAvatarsButton.size()) && PlayersAvatarsButton[s]) {
            // Cleared first, so that an offline match leaves no click handler on the avatar.
            PlayersAvatarsButton[s]->onClick = nullptr;
            if (!offline) {
                // The click handler keeps its own copy of the id, since it runs long after this
                // loop's seat reference is gone.
                const std::string id = seat.id;
                PlayersAvatarsButton[s]->onClick = [this, id] { ButtonClick(id); };
            }
        }
    }
    for (int s = 0; s < 4; ++s)
        if (!used[s]) hideSlot(s);
    for (int i = 0; i < seats; ++i) {
        PlayerObject& seat = *playerObjects[i];
        // The local player's seat is named by its index, so that no name a
        // player chooses can mislabel the table.
        if (offline) seat.name = i == myIndex ? "You" : "Computer" + std::to_string(i + 1);
        if (auto* panel = seat.AvatarObject ? seat.AvatarObject->get<PlayerAvatarController>() : nullptr) {
            if (panel->Name) panel->Name->text = seat.name;
            if (panel->Avatar && !seat.avatar.empty()) panel->Avatar->image = seat.avatar;
        }
    }
}

// Needs the number of seats in ActivePlayersInRoom, so it runs after the seats are made and before
// any of them is marked as gone.
void GameGUIController::workOutPrizes() {
    const Prizes prizes = prizesFor(setup_.fee, ActivePlayersInRoom);
    firstPlacePrize = prizes.first;
    secondPlacePrize = prizes.second;
    if (firstPrizeText) firstPrizeText->text = formatGeneral(firstPlacePrize);
    if (secondPrizeText) secondPrizeText->text = formatGeneral(secondPlacePrize);
    // Without a second prize its panel is hidden and the first prize moves into its place.
    if (secondPlacePrize == 0 && SecondPrizeObject) {
        SecondPrizeObject->setActive(false);
        if (firstPrizeObject) firstPrizeObject->position = SecondPrizeObject->position;
    }
}

// Looks again every tenth of a second until enough seats are ready and the mode is known. The mode
// is asked for only once the count is reached, so a guest's wait for it starts no earlier than
// that.
void GameGUIController::waitForPlayersToStart() {
    GameManager& gm = GameManager::Instance();
    if (gm.readyPlayersCount >= requiredToStart && modeSettled()) {
        AllPlayersReady = true;
        // The lockstep was made with the mode known at setup, which a guest may have learned
        // better since. It must take the final one before Begin, the first input of the match.
        lockstep_.adoptMode(setup_.mode);
        applyLocal({InputKind::Begin});
        return;
    }
    after(0.1, [this] { waitForPlayersToStart(); });
}

bool GameGUIController::modeSettled() {
    // A guest of a private room learns the mode from the master's
    // ReadyToPlay; every device must play the same rules from the first roll.
    auto* client = Device::current().find<RealtimeClient>();
    if (isOfflineMatch() || setup_.type != MyGameType::Private || !client || client->isMasterClient()) return true;
    if (setup_.modeKnown) return true;
    // A master who left before his scene started never says it: after a
    // while the match goes ahead with the mode this device has.
    if (modeWaitSince_ < 0) modeWaitSince_ = engine().now();
    if (engine().now() - modeWaitSince_ < kModeWait) return false;
    logWarning(std::string("No mode came from the master; the match is played as ") + modeName(setup_.mode));
    return true;
}

void GameGUIController::RequestBanner() {
    // No ad network is reachable: the banner is a house banner drawn by the
    // page; only the request is recorded.
    engine().media().record(engine().now(), MediaKind::Animation, "BannerRequested", "Banner");
}

// The match's start for the journal, read from the match state; only the
// table kind and the screen's slots are this device's own.
void GameGUIController::announceMatch() {
    auto& journal = Device::current().state<MatchJournal>();
    // The facts below come from the match state, so nothing is written before createMatchState()
    // has made one.
    if (!journal.listening() || !hasMatch_) return;
    const MatchState& state = lockstep_.state();
    MatchStart start;
    start.mode = static_cast<int>(state.mode);
    start.type = static_cast<int>(setup_.type);
    start.fee = state.fee;
    start.firstSeat = state.current;
    start.mySeat = myIndex;
    for (std::size_t i = 0; i < state.seats.size(); ++i) {
        const int slot = playerObjects[i]->slot;
        SeatInfo info{state.seats[i].id, state.seats[i].computer, slot, {}};
        // The path depends on the slot and not on the seat number, so the same seat can have
        // different path squares in the journals of two devices.
        const auto& path = slotPath(slot);
        info.pathSquares.assign(path.begin(), path.end());
        start.seats.push_back(std::move(info));
    }
    start.protectedSquares = protectedSquares();
    start.botDiceValues = state.script.dice;
    start.botDelays = state.script.delays;
    journal.started(start);
}

}  // namespace parvanta
