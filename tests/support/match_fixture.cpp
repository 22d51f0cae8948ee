/*
 * Sets up a device with a fixed seed, fills the shared table and player record by hand, loads the
 * game scene and lets a test drive it. The constructor's order matters: device and scope come
 * first, then the realtime client, then the shared state, and last the two ticks that build and
 * start the scene. From then on, edits take the match state out of the controller, change it and
 * hand it back as a resumed match, while run moves the engine's clock from event to event.
 */
#include "support/match_fixture.h"

#include <algorithm>

#include "app/game_scene.h"
#include "player/scene_names.h"
#include "player/static_game_variables.h"
#include "unit/scripted_realtime.h"

namespace parvanta::test {

MatchFixture::MatchFixture(const FixtureTable& setup) {
    DeviceOptions options;
    options.name = "test";
    options.seed = 42;
    device_ = std::make_unique<Device>(options);
    scopeHolder_ = std::make_unique<Device::Scope>(*device_);
    // A single human, or the online flag alone, is enough to leave the offline client and use the
    // scripted service.
    if (setup.humans.empty() && !setup.online) {
        auto& client = device_->install<RealtimeClient>(std::make_shared<OfflineRealtimeClient>());
        client.setNickName("Me");
        client.setOfflineMode(true);
        client.joinRandomRoom({}, 0);
        client.service();
    } else {
        // Other devices' players sit in a room of the scripted service, so
        // that their messages come from their own actors (2, 3, ...).
        auto scripted = std::make_shared<appdev::ScriptedRealtimeClient>();
        auto& client = device_->install<RealtimeClient>(scripted);
        client.setNickName("Me");
        client.connectUsingSettings();
        client.createRoom("table", RoomOptions{});
        client.service();
        for (std::size_t i = 0; i < setup.humans.size(); ++i) {
            RealtimePlayer player;
            player.actorNumber = static_cast<int>(i) + 2;
            player.nickName = setup.humans[i];
            scripted->playerEnters(player);
        }
        client.service();
    }

    NextTable& state = NextTable::current();
    state.mode = setup.mode;
    // Humans do not count here: one human and no computer seat still gives FourPlayer unless the
    // setup names a type.
    state.type = setup.type.value_or(setup.computerSeats == 1 ? MyGameType::TwoPlayer : MyGameType::FourPlayer);
    // The extra one is the local player, so 1 computer seat and 2 humans make 4.
    state.requiredPlayers = setup.computerSeats + static_cast<int>(setup.humans.size()) + 1;
    state.readyPlayersCount += static_cast<int>(setup.humans.size());  // their ReadyToPlay came in
    state.payoutCoins = setup.fee;
    state.offLineActive = !setup.online;
    state.firstPlayerInGame = setup.firstSeat;
    LocalPlayer::current().shownName = "Me";
    LocalPlayer::current().record.localData()->set("Coins", std::to_string(setup.coins));
    LocalPlayer::current().record.localData()->set("GamesPlayed", std::to_string(setup.gamesPlayed));
    LocalPlayer::current().record.localData()->set("TotalEarnings", "0");
    LocalPlayer::current().record.localData()->set("TwoPlayerWins", "0");
    LocalPlayer::current().record.localData()->set("FourPlayerWins", "0");
    LocalPlayer::current().record.localData()->set("Chats", setup.chats);
    LocalPlayer::current().record.localData()->set("Emoji", setup.emoji);
    LocalPlayer::current().record.localData()->set("Meme", setup.meme);
    for (int i = 0; i < setup.computerSeats; ++i) {
        state.opponentsIDs[i] = "_BOT" + std::to_string(i);
        state.opponentsNames[i] = "Guest10000" + std::to_string(i);
    }
    // Humans follow the computer seats: with 1 computer seat, the first human takes slot 1 and the
    // second slot 2.
    for (std::size_t i = 0; i < setup.humans.size(); ++i) {
        state.opponentsIDs[setup.computerSeats + i] = setup.humans[i];
        state.opponentsNames[setup.computerSeats + i] = setup.humans[i];
    }
    state.botDiceValues = setup.botDice;
    // One delay for each scripted die keeps the two lists the same length.
    state.botDelays = std::vector<float>(setup.botDice.size(), 2.0f);

    Engine& engine = device_->engine();
    // The picture shelf the login scene leaves for every later scene.
    Element& shelf = engine.create(StaticGameVariablesController::kObjectName);
    shelf.add<StaticGameVariablesController>();
    // Marked before loadScene, so that the shelf outlives the change of scene.
    engine.dontDestroyOnLoad(shelf);
    engine.registerScene(names::kGameScene, buildGameScene);
    engine.loadScene(names::kGameScene);
    engine.tick(0);  // builds the scene
    engine.tick(0);  // starts it: seating, fee, first turn
}

MatchController& MatchFixture::gui() {
    return *device_->engine().find(names::kMatchController)->get<MatchController>();
}

LudoGameController& MatchFixture::rules() {
    return *device_->engine().find(names::kRulesController)->get<LudoGameController>();
}

// The change works on a local copy, and the controller sees nothing of it until resumeMatch. Each
// call is a full resume, so place followed by awaitMove resumes the match twice.
void MatchFixture::edit(const std::function<void(MatchState&)>& change) {
    MatchState state = gui().matchState();
    change(state);
    gui().resumeMatch(std::move(state));
}

void MatchFixture::place(int seatIndex, int pawnIndex, int pathIndex) {
    edit([&](MatchState& s) {
        PawnState& p = s.seats.at(static_cast<std::size_t>(seatIndex)).pawns.at(static_cast<std::size_t>(pawnIndex));
        // A paired pawn is split first: the partner keeps its square and arrival number but no
        // longer names a partner. Otherwise it would still point at the pawn that is moved away.
        if (p.partner != kNoPawn) s.seats[static_cast<std::size_t>(seatIndex)].pawns[static_cast<std::size_t>(p.partner)] = {
            s.seats[static_cast<std::size_t>(seatIndex)].pawns[static_cast<std::size_t>(p.partner)].at, kNoPawn, false,
            s.seats[static_cast<std::size_t>(seatIndex)].pawns[static_cast<std::size_t>(p.partner)].arrival};
        // The counter goes up before it is read: with arrivals at 7 the pawn gets 8, which makes
        // it the latest to arrive.
        p = PawnState{pathIndex, kNoPawn, false, ++s.arrivals};
    });
}

// The current seat stays as it is, so the choice falls to whoever's turn it already was.
void MatchFixture::awaitMove(int roll) {
    edit([roll](MatchState& s) {
        s.phase = TurnPhase::Move;
        s.roll = roll;
    });
}

void MatchFixture::run(double seconds) {
    Engine& engine = device_->engine();
    const double end = engine.now() + seconds;
    while (engine.now() < end) {
        const double next = engine.nextEventIn();
        // With nothing scheduled the loop ends early, and the clock may stop short of the asked
        // time.
        if (next == kNever) break;
        // The last step is cut to fit: for 5 seconds with events 2 and 9 seconds ahead, the ticks
        // are 2 and then 3.
        engine.tick(std::min(next, end - engine.now()));
    }
}

}  // namespace parvanta::test
