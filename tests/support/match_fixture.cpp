#include "support/match_fixture.h"

#include <algorithm>

#include "app/game_scene.h"
#include "app/scene_names.h"

namespace parvanta::test {

MatchFixture::MatchFixture(const MatchSetup& setup) {
    DeviceOptions options;
    options.name = "test";
    options.seed = 42;
    device_ = std::make_unique<Device>(options);
    scopeHolder_ = std::make_unique<Device::Scope>(*device_);
    auto& client = device_->install<RealtimeClient>(std::make_shared<OfflineRealtimeClient>());
    client.setNickName("Me");
    client.setOfflineMode(true);
    client.joinRandomRoom({}, 0);
    client.service();

    GameManager& state = GameManager::Instance();
    state.mode = setup.mode;
    state.type = setup.computerSeats == 1 ? MyGameType::TwoPlayer : MyGameType::FourPlayer;
    state.requiredPlayers = setup.computerSeats + static_cast<int>(setup.humans.size()) + 1;
    state.readyPlayersCount += static_cast<int>(setup.humans.size());  // their ReadyToPlay came in
    state.payoutCoins = setup.fee;
    state.offLineActive = true;
    state.firstPlayerInGame = setup.firstSeat;
    state.nameMy = "Me";
    state.myPlayerData.localData()->set("Coins", std::to_string(setup.coins));
    state.myPlayerData.localData()->set("GamesPlayed", "0");
    state.myPlayerData.localData()->set("TotalEarnings", "0");
    state.myPlayerData.localData()->set("TwoPlayerWins", "0");
    state.myPlayerData.localData()->set("FourPlayerWins", "0");
    for (int i = 0; i < setup.computerSeats; ++i) {
        state.opponentsIDs[i] = "_BOT" + std::to_string(i);
        state.opponentsNames[i] = "Guest10000" + std::to_string(i);
    }
    for (std::size_t i = 0; i < setup.humans.size(); ++i) {
        state.opponentsIDs[setup.computerSeats + i] = setup.humans[i];
        state.opponentsNames[setup.computerSeats + i] = setup.humans[i];
    }
    state.botDiceValues = setup.botDice;
    state.botDelays = std::vector<float>(setup.botDice.size(), 2.0f);

    Engine& engine = device_->engine();
    engine.registerScene(names::kGameScene, buildGameScene);
    engine.loadScene(names::kGameScene);
    engine.tick(0);  // builds the scene
    engine.tick(0);  // starts it: seating, fee, first turn
}

GameGUIController& MatchFixture::gui() {
    return *device_->engine().find(names::kMatchController)->get<GameGUIController>();
}

LudoGameController& MatchFixture::rules() {
    return *device_->engine().find(names::kRulesController)->get<LudoGameController>();
}

void MatchFixture::place(int seatIndex, int pawnIndex, int pathIndex) {
    LudoPawnController& p = pawn(seatIndex, pawnIndex);
    if (p.currentPosition >= 0) p.path[p.currentPosition]->RemovePawn(&p);
    p.currentPosition = pathIndex;
    p.isOnBoard = pathIndex >= 0;
    if (pathIndex >= 0) {
        p.path[pathIndex]->AddPawn(&p);
        p.rect->position = p.path[pathIndex]->element().position;
    }
}

void MatchFixture::run(double seconds) {
    Engine& engine = device_->engine();
    const double end = engine.now() + seconds;
    while (engine.now() < end) {
        const double next = engine.nextEventIn();
        if (next == kNever) break;
        engine.tick(std::min(next, end - engine.now()));
    }
}

}  // namespace parvanta::test
