// The match as a listener and a keyboard meet it: the die and the pawns are
// named for what they do and show, the status line says what happened, the
// keyboard is sent to the die and the first movable pawn, and the back key
// closes the window on top before it ever pauses.
#include <gtest/gtest.h>

#include "match/game_dice_controller.h"
#include "match/ludo_pawn_controller.h"
#include "match/player_object.h"
#include "player/scene_names.h"
#include "support/match_fixture.h"
#include "unit/connection_fixture.h"

using namespace parvanta;
using parvanta::test::FixtureTable;
using parvanta::test::MatchFixture;

namespace {

Element& element(MatchFixture& f, const std::string& name) {
    Element* found = f.device().engine().find(name);
    EXPECT_NE(found, nullptr) << name;
    return *found;
}

// The elements the frame's focus requests named, in order.
std::vector<std::string> focusRequests(MatchFixture& f) {
    std::vector<std::string> names;
    for (const MediaEvent& event : f.device().engine().media().events())
        if (event.kind == MediaKind::Focus) names.push_back(event.target);
    return names;
}

FixtureTable oneComputer() {
    FixtureTable setup;
    setup.firstSeat = 1;  // the local player ("Me") sorts after the computer
    setup.botDice = std::vector<int>(100, 6);
    return setup;
}

}  // namespace

TEST(MatchAccess, TheDieAndThePawnsSayWhatTheyDoAndShow) {
    MatchFixture f(oneComputer());
    f.run(2);
    Element& dice = element(f, names::dice(0));
    Element& pawn = element(f, names::pawn(0, 1));
    const std::string colour = f.pawn(f.mySeat(), 1).colourName;
    ASSERT_FALSE(colour.empty());
    EXPECT_EQ(dice.label, "Roll the dice");
    EXPECT_FALSE(dice.child("DiceValue")->activeSelf()) << "no face before the first roll";
    EXPECT_EQ(pawn.label, colour + " pawn 2, in the yard");
    EXPECT_EQ(focusRequests(f).back(), names::dice(0)) << "the turn sends the keyboard to the die";
    Element& status = element(f, "MatchStatus");
    EXPECT_EQ(status.role, ElementRole::Status);
    EXPECT_EQ(status.text, "Your turn: roll the dice");

    // Rolls are the device's random numbers: tap until a six lets a pawn out.
    auto myMove = [&] { return f.gui().matchState().phase == TurnPhase::Move && f.gui().matchState().current == f.mySeat(); };
    for (int tries = 0; tries < 400 && !myMove(); ++tries) f.run(dice.click() ? 2 : 0.5);
    ASSERT_TRUE(myMove());
    EXPECT_EQ(dice.label, "Rolled 6");
    EXPECT_TRUE(dice.child("DiceValue")->activeSelf());
    EXPECT_EQ(status.text, "You rolled 6");
    EXPECT_EQ(pawn.label, colour + " pawn 2, in the yard, can move");
    EXPECT_TRUE(focusRequests(f).back().starts_with("Pawn0_")) << "then to the first pawn that can move";

    ASSERT_TRUE(pawn.click());
    f.run(3);
    EXPECT_EQ(pawn.label, colour + " pawn 2, square 1");
}

// Before the match is set up (online, until every seat is ready and the
// board is set) the seats have no colours yet: no pawn is an unnamed button
// meanwhile.
TEST(MatchAccess, EveryPawnIsNamedBeforeTheColoursAreKnown) {
    appdev::AppDevice phone;
    phone.engine().loadScene(names::kGameScene);
    phone.frame();
    phone.frame();
    for (int slot = 0; slot < 4; ++slot)
        for (int i = 0; i < 4; ++i) {
            const Element* pawn = phone.find(names::pawn(slot, i));
            ASSERT_NE(pawn, nullptr) << names::pawn(slot, i);
            EXPECT_EQ(pawn->label, "Pawn " + std::to_string(i + 1) + ", in the yard") << names::pawn(slot, i);
        }
}

TEST(MatchAccess, TheBackKeyClosesTheTopWindowBeforeItPauses) {
    MatchFixture f(oneComputer());
    f.run(1);
    Engine& engine = f.device().engine();
    auto press = [&] {
        engine.backKeyDown = true;
        for (int i = 0; i < 3; ++i) engine.tick(1.0 / 60);  // held for some frames: one press
        engine.backKeyDown = false;
        engine.tick(1.0 / 60);
    };
    Element& pause = *f.gui().pauseMenu;
    Element& rules = *f.gui().gameInfoClassic;
    EXPECT_EQ(rules.role, ElementRole::Dialog);
    EXPECT_EQ(rules.label, "Rules: Classic");

    ASSERT_TRUE(element(f, "GameInfoButton").click());
    ASSERT_TRUE(rules.activeSelf());
    press();
    EXPECT_FALSE(rules.activeSelf());
    EXPECT_FALSE(pause.activeSelf()) << "closing the rules does not pause as well";
    press();
    EXPECT_TRUE(pause.activeSelf());
    press();
    EXPECT_FALSE(pause.activeSelf());
}

TEST(MatchAccess, EverySeatsAvatarOpensItsPlayerInfo) {
    MatchFixture f(oneComputer());
    f.run(1);
    Element& info = *f.gui().playerInfoWindow;
    for (int seat = 0; seat < 2; ++seat) {
        const PlayerObject& player = f.seat(seat);
        const bool mine = seat == f.mySeat();
        Element& avatar = element(f, "PlayerButton" + std::to_string(player.slot));
        EXPECT_EQ(avatar.label, "Player info: " + std::string(mine ? "You" : player.name));
        ASSERT_TRUE(avatar.click());
        EXPECT_TRUE(info.activeSelf());
        EXPECT_EQ(element(f, "PlayerInfoName").text, mine ? "You" : player.name);
        EXPECT_EQ(element(f, "PlayerInfoAvatar").image, player.avatar);
        const MyPlayerData& shown = mine ? LocalPlayer::current().record : player.data;
        EXPECT_EQ(element(f, "GamesPlayedValue").text, std::to_string(shown.getPlayedGamesCount()));
        EXPECT_EQ(element(f, "CurrentMoneyValue").text, std::to_string(shown.getCoins()));
        EXPECT_EQ(f.device().engine().find("EditProfileButton"), nullptr) << "a match edits no profile";
        ASSERT_TRUE(element(f, "PlayerInfoWindowCloseButton").click());
        EXPECT_FALSE(info.activeSelf());
    }
}
