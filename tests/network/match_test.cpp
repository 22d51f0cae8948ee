// Whole online matches through the real parvanta-server: headless devices,
// each with the native network client and the whole game, on one shared
// clock at a fixed speed-up (tools/sim/online_devices.h). After every match
// every device of the room must hold the same board and the same places.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "app/login_splash_scene.h"
#include "app/match_start.h"
#include "network/support/network_devices.h"
#include "online_table.h"
#include "match/chat_bubble.h"
#include "match/chat_receiver.h"
#include "match/match_controller.h"
#include "ui/chat_window_controller.h"
#include "wire/match_codes.h"
#include "online/next_table.h"

namespace parvanta {
namespace {

using sim::OnlineMember;

// Virtual seconds per real second. The network's real delays grow by the
// same factor in game time (1 ms of loopback becomes 0.2 s here, as long as a
// slow phone's lag): the match state applies a message whenever it arrives,
// so nothing depends on it arriving before an animation ends.
constexpr double kSpeed = 200;
constexpr double kTalkSpeed = 10;
constexpr double kLogin = 120;
constexpr double kMatch = 3600;

// What one device's journal reported, for the turn checks.
class TurnLog : public MatchListener {
public:
    void matchEvent(const MatchEvent& event) override {
        if (event.kind == MatchEventKind::TurnPassed) turnsStarted.push_back(event.otherSeat);
        if (event.kind == MatchEventKind::SeatGone) gone.push_back(event.seat);
    }
    std::vector<int> turnsStarted;
    std::vector<int> gone;
};

class NetworkMatch : public testing::NetworkDevices {
protected:
    NetworkMatch() : NetworkDevices(kSpeed, 7000) {}

    void loginAll() {
        ASSERT_TRUE(devices_.runUntil(
            [this] {
                for (std::size_t i = 0; i < devices_.size(); ++i)
                    if (!devices_[i].inMenu()) return false;
                return true;
            },
            kLogin))
            << "not every device reached \"MenuScene\"";
    }

    bool runUntilAll(bool (OnlineMember::*state)() const, double seconds) {
        return devices_.runUntil(
            [&] {
                for (std::size_t i = 0; i < devices_.size(); ++i)
                    if (!(devices_[i].*state)()) return false;
                return true;
            },
            seconds);
    }

    void startRandom(OnlineMember& member, MyGameType type, MyGameMode mode) {
        ASSERT_TRUE(on(member, [&] {
            member.sim().ensureCoins(300);
            return startOnlineMatch(mode, type, 300);
        })) << member.name();
    }
    // The first opens the table, the others ask for it once it exists (all
    // at once, each would find no room and open its own).
    void startTable(const std::vector<OnlineMember*>& members, MyGameType type, MyGameMode mode = MyGameMode::Quick) {
        startRandom(*members.front(), type, mode);
        ASSERT_TRUE(devices_.runUntil([&] { return members.front()->client()->inRoom(); }, 30));
        for (std::size_t i = 1; i < members.size(); ++i) startRandom(*members[i], type, mode);
    }

    // The same room, board and places on every device given; places 1..n each
    // once; the seats the same on all.
    void expectAgreement(const std::vector<OnlineMember*>& members) {
        ASSERT_FALSE(members.empty());
        const OnlineMember& first = *members.front();
        EXPECT_EQ("", sim::compareDigests(members));
        const std::vector<SeatInfo>& seats = first.tally().start().seats;
        std::set<int> places;
        for (std::size_t seat = 0; seat < seats.size(); ++seat) places.insert(first.tally().placeOf(int(seat)));
        EXPECT_EQ(seats.size(), places.size()) << first.resultsBoard();
        EXPECT_EQ(1, *places.begin()) << first.resultsBoard();
        EXPECT_EQ(int(seats.size()), *places.rbegin()) << first.resultsBoard();
        for (const OnlineMember* member : members) {
            EXPECT_TRUE(member->atResults()) << member->name();
            EXPECT_EQ(first.room(), member->room()) << member->name();
            EXPECT_EQ("", member->problem()) << member->name();
            ASSERT_EQ(seats.size(), member->tally().start().seats.size()) << member->name();
            for (std::size_t seat = 0; seat < seats.size(); ++seat)
                EXPECT_EQ(seats[seat].id, member->tally().start().seats[seat].id) << member->name();
        }
    }

    static int bots(const OnlineMember& member) {
        int count = 0;
        for (const SeatInfo& seat : member.tally().start().seats) count += seat.isBot;
        return count;
    }

    // The creator makes a private room, the guests join it by its code and
    // the creator starts the match as soon as all are in.
    void meetPrivately(OnlineMember& creator, const std::vector<OnlineMember*>& guests) {
        ASSERT_TRUE(on(creator, [&] {
            creator.sim().ensureCoins(500);
            return createPrivateTable(MyGameMode::Quick, 500);
        }));
        std::string code;
        ASSERT_TRUE(devices_.runUntil(
            [&] {
                code = on(creator, [] { return NextTable::current().privateRoomID; });
                return !code.empty() && creator.client()->inRoom();
            },
            30))
            << "no private table code";
        for (OnlineMember* guest : guests) {
            on(*guest, [&] { return guest->sim().ensureCoins(500); });
            ASSERT_TRUE(on(*guest, [&] { return joinPrivateTable(code); })) << guest->name();
        }
        const int everybody = int(guests.size()) + 1;
        ASSERT_TRUE(devices_.runUntil([&] { return creator.client()->currentRoom()->playerCount() == everybody; }, 30))
            << "not every guest got into the private room";
        ASSERT_TRUE(devices_.runUntil([&] { return on(creator, [] { return startPrivateMatchNow(); }); }, 10));
    }

    // Every device leaves its match the way a player does, all in the same frame.
    void leaveAll(const std::vector<OnlineMember*>& members) {
        for (OnlineMember* member : members)
            on(*member, [&] { return member->sim().engine().find(names::kLeaveButton)->click(); });
        devices_.frame();
        for (OnlineMember* member : members)
            ASSERT_TRUE(on(*member, [&] { return member->sim().engine().find(names::kLeaveConfirmButton)->click(); }))
                << member->name();
    }

};

TEST_F(NetworkMatch, TwoSeatTableAloneGetsAComputerPlayerAfterTheWaitsAndPlaysToTheResults) {
    OnlineMember& alone = addDevice("alone");
    loginAll();
    startRandom(alone, MyGameType::TwoPlayer, MyGameMode::Quick);
    ASSERT_TRUE(devices_.runUntil([&] { return alone.client()->inRoom(); }, 30));
    const double joined = devices_.clock().now();
    ASSERT_TRUE(devices_.runUntil([&] { return alone.inScene(names::kGameScene); }, 60));
    // 5 s for a human, 3 s to announce the fill, 0..0.9 s for the computer
    // player to sit down, 3 s to the match scene; frames and the network
    // add a little.
    const double waited = devices_.clock().now() - joined;
    EXPECT_GE(waited, 11.0);
    EXPECT_LE(waited, 12.6);

    ASSERT_TRUE(runUntilAll(&OnlineMember::atResults, kMatch));
    ASSERT_EQ(2u, alone.tally().start().seats.size());
    EXPECT_EQ(1, bots(alone));
    expectAgreement({&alone});
}

TEST_F(NetworkMatch, FourSeatTableWithTwoHumansAndTwoComputerSeatsEndsTheSameOnBothDevices) {
    OnlineMember& a = addDevice("a");
    OnlineMember& b = addDevice("b");
    loginAll();
    startTable({&a, &b}, MyGameType::FourPlayer);
    ASSERT_TRUE(runUntilAll(&OnlineMember::atResults, kMatch));
    ASSERT_EQ(4u, a.tally().start().seats.size());
    EXPECT_EQ(2, bots(a));
    expectAgreement({&a, &b});

    // Both go back to the menu and can play again.
    on(a, [&] { return a.sim().pressFinishLeave(); });
    on(b, [&] { return b.sim().pressFinishLeave(); });
    EXPECT_TRUE(devices_.runUntil([&] { return a.inMenu() && b.inMenu(); }, 60));
}

TEST_F(NetworkMatch, PrivateRoomOfThreeHumansStartedEarlyByItsCreator) {
    OnlineMember& creator = addDevice("creator");
    OnlineMember& second = addDevice("second");
    OnlineMember& third = addDevice("third");
    loginAll();
    ASSERT_NO_FATAL_FAILURE(meetPrivately(creator, {&second, &third}));

    ASSERT_TRUE(runUntilAll(&OnlineMember::atResults, kMatch));
    // No computer player ever sits at a private table.
    ASSERT_EQ(3u, creator.tally().start().seats.size());
    EXPECT_EQ(0, bots(creator));
    EXPECT_EQ(int(MyGameMode::Quick), creator.tally().start().mode);
    // The guests learn the rules from the creator's ReadyToPlay and play by them from the first roll.
    for (OnlineMember* member : {&creator, &second, &third}) EXPECT_EQ(int(MyGameMode::Quick), member->resultsMode()) << member->name();
    expectAgreement({&creator, &second, &third});
}

// The same three devices meet in a new private room the moment they are back
// in the menu, while every client may still be leaving the last room: the
// creator gets a code, both guests get in, and the match begins on every
// device with the same three seats.
TEST_F(NetworkMatch, PrivateRoomOfThreeHumansMeetsAgainStraightAfterTheLastMatch) {
    OnlineMember& creator = addDevice("creator");
    OnlineMember& second = addDevice("second");
    OnlineMember& third = addDevice("third");
    const std::vector<OnlineMember*> all{&creator, &second, &third};
    loginAll();
    for (int meeting = 1; meeting <= 3; ++meeting) {
        SCOPED_TRACE("meeting " + std::to_string(meeting));
        for (OnlineMember* member : all) member->resetMatch();
        ASSERT_NO_FATAL_FAILURE(meetPrivately(creator, {&second, &third}));
        ASSERT_TRUE(devices_.runUntil(
            [&] {
                for (OnlineMember* member : all)
                    if (member->tally().rolls() < 3) return false;
                return true;
            },
            300))
            << "the match did not begin on every device";
        for (OnlineMember* member : all) {
            ASSERT_EQ(3u, member->tally().start().seats.size()) << member->name();
            for (std::size_t seat = 0; seat < 3; ++seat)
                EXPECT_EQ(creator.tally().start().seats[seat].id, member->tally().start().seats[seat].id)
                    << member->name();
            // The creator's board turn comes right behind the match start:
            // a guest whose match scene was not listening yet lost it.
            const MatchController* match = on(*member, [&] {
                const Element* element = member->sim().engine().find(names::kMatchController);
                return element ? element->get<MatchController>() : nullptr;
            });
            ASSERT_NE(nullptr, match) << member->name();
            EXPECT_NE(10, match->boardRotation()) << member->name() << " never turned its board";
        }
        ASSERT_NO_FATAL_FAILURE(leaveAll(all));
        ASSERT_TRUE(devices_.runUntil([&] { return creator.inMenu() && second.inMenu() && third.inMenu(); }, 60));
    }
}

TEST_F(NetworkMatch, PlayerLeavingInHisOwnTurnHandsTheTurnToTheNextSeatOnTheOtherDevice) {
    OnlineMember& leaver = addDevice("leaver");
    OnlineMember& stayer = addDevice("stayer");
    TurnLog stayerTurns;
    stayer.device().state<MatchJournal>().addListener(&stayerTurns);
    loginAll();
    leaver.sim().autoplayer().paused = true;
    startTable({&leaver, &stayer}, MyGameType::FourPlayer);
    ASSERT_TRUE(devices_.runUntil([&] { return leaver.tally().started() && stayer.tally().started(); }, 120));
    const int seat = leaver.tally().start().mySeat;
    const int seats = int(leaver.tally().start().seats.size());
    ASSERT_TRUE(devices_.runUntil(
        [&] { return !stayerTurns.turnsStarted.empty() && stayerTurns.turnsStarted.back() == seat; }, 600));

    on(leaver, [&] { return leaver.sim().engine().find(names::kLeaveButton)->click(); });
    devices_.frame();
    ASSERT_TRUE(on(leaver, [&] { return leaver.sim().engine().find(names::kLeaveConfirmButton)->click(); }));
    const std::size_t turnsBefore = stayerTurns.turnsStarted.size();
    // Well inside the 20 s turn timer: the departure passes the turn, not
    // the clock.
    ASSERT_TRUE(devices_.runUntil([&] { return stayerTurns.turnsStarted.size() > turnsBefore; }, 5));
    EXPECT_EQ((seat + 1) % seats, stayerTurns.turnsStarted[turnsBefore]);
    EXPECT_EQ(std::vector<int>{seat}, stayerTurns.gone);
    EXPECT_TRUE(devices_.runUntil([&] { return leaver.inMenu(); }, 60));

    ASSERT_TRUE(devices_.runUntil([&] { return stayer.atResults(); }, kMatch));
    EXPECT_EQ("", stayer.problem());
    stayer.device().state<MatchJournal>().removeListener(&stayerTurns);
}

// The match is abandoned for the menu, which says so and that the server
// cannot be reached (and reconnects from there: tests/unit/menu_reconnect_test.cpp).
TEST_F(NetworkMatch, ServerStoppingMidMatchSendsEveryDeviceToTheMenuWhichTellsOfTheLostMatch) {
    OnlineMember& a = addDevice("a");
    OnlineMember& b = addDevice("b");
    loginAll();
    startTable({&a, &b}, MyGameType::FourPlayer);
    ASSERT_TRUE(devices_.runUntil([&] { return a.tally().rolls() >= 6 && b.tally().rolls() >= 6; }, 300));
    ASSERT_EQ(a.room(), b.room());
    server_.stop();
    ASSERT_TRUE(devices_.runUntil([&] { return a.inScene(names::kMenuScene) && b.inScene(names::kMenuScene); }, 120));
    devices_.runFor(2);
    for (OnlineMember* member : {&a, &b}) {
        Engine& engine = member->sim().engine();
        for (const char* shown : {names::kConnectionLostCanvas, names::kReconnectingWindow}) {
            const Element* element = engine.find(shown);
            ASSERT_NE(nullptr, element) << member->name() << " " << shown;
            EXPECT_TRUE(element->activeInHierarchy()) << member->name() << " " << shown;
        }
    }
}

// What one device shows of the table talk in the bubble of the seat `id`.
struct BubbleView {
    bool showing = false;
    std::string text, emoji, meme;  // the shown content: phrase, or picture
};

BubbleView bubbleOn(OnlineMember& viewer, const std::string& id) {
    const Element* element = viewer.sim().engine().find(names::kMatchController);
    const MatchController* match = element ? element->get<MatchController>() : nullptr;
    const int seat = match ? match->seatOf(id) : -1;
    const ChatBubble* bubble = seat >= 0 ? chatBubbleOf(*match->seats()[static_cast<std::size_t>(seat)]) : nullptr;
    if (!bubble || !bubble->showing()) return {};
    const Element* shown = bubble->shownContent();
    BubbleView view{true, {}, {}, {}};
    if (shown == bubble->text) view.text = shown->text;
    if (shown == bubble->emoji) view.emoji = shown->image;
    if (shown == bubble->meme) view.meme = shown->image;
    return view;
}

TEST_F(NetworkMatch, TableTalkShowsInTheSendersSeatOnTheOtherDeviceAndHostileTalkShowsNothing) {
    OnlineMember& a = addDevice("a");
    OnlineMember& b = addDevice("b");
    loginAll();
    startTable({&a, &b}, MyGameType::FourPlayer);
    ASSERT_TRUE(devices_.runUntil([&] { return a.tally().started() && b.tally().started(); }, 120));
    // What follows counts the bubbles' seconds, and the flood below must
    // reach the other device within one gap: at the suite's speed-up, a few
    // milliseconds of a loaded machine would be more than a gap.
    devices_.setSpeed(kTalkSpeed);
    const std::string aId = on(a, [&] { return a.sim().engine().find(names::kMatchController)->get<MatchController>()->myId(); });
    const std::string bId = on(b, [&] { return b.sim().engine().find(names::kMatchController)->get<MatchController>()->myId(); });
    auto press = [&](OnlineMember& member, const std::vector<std::string>& buttons) {
        for (const std::string& name : buttons)
            ASSERT_TRUE(on(member, [&] { return member.sim().engine().find(name)->click(); })) << name;
    };
    // Only the sender's seat talks, on the other device.
    auto onlyFromA = [&](const BubbleView& expected) {
        const BubbleView seen = bubbleOn(b, aId);
        if (!seen.showing || seen.text != expected.text || seen.emoji != expected.emoji || seen.meme != expected.meme) return false;
        for (const SeatInfo& seat : b.tally().start().seats)
            if (seat.id != aId && bubbleOn(b, seat.id).showing) return false;
        return true;
    };

    const struct {
        std::vector<std::string> buttons;
        BubbleView shown;
    } messages[] = {
        {{"ChatButton", "ChatPhrasesTab", "ChatPhrase4"}, {true, "Well played", "", ""}},
        {{"ChatButton", "ChatEmojisTab", "ChatEmoji5"}, {true, "", "emoji/5", ""}},
        {{"ChatButton", "ChatMemesTab", "ChatMeme3"}, {true, "", "", "meme/3"}},
    };
    for (const auto& message : messages) {
        SCOPED_TRACE(message.buttons.back());
        ASSERT_TRUE(devices_.runUntil([&] { return !on(a, [&] { return a.sim().engine().find("ChatWindow")->get<ChatWindowController>()->heldBack(); }); }, 10));
        ASSERT_NO_FATAL_FAILURE(press(a, message.buttons));
        const BubbleView own = bubbleOn(a, aId);  // at once, before any network
        EXPECT_TRUE(own.showing);
        EXPECT_EQ(message.shown.text, own.text);
        EXPECT_EQ(message.shown.emoji, own.emoji);
        EXPECT_EQ(message.shown.meme, own.meme);
        EXPECT_TRUE(devices_.runUntil([&] { return onlyFromA(message.shown); }, 5));
    }

    // The same member, now hostile, writing its own frames: past the gap,
    // while the meme still shows, nothing of this replaces it.
    devices_.runFor(ChatReceiver::kMinGapSeconds + 0.2);
    const std::uint8_t phrase = code(RoomEventCode::SendChatMessage);
    const std::uint8_t emoji = code(RoomEventCode::SendChatEmojiMessage);
    const std::uint8_t meme = code(RoomEventCode::SendChatMemeMessage);
    const struct {
        std::uint8_t code;
        EventPayload payload;
    } hostile[] = {
        {emoji, "-1;" + aId},
        {emoji, "72;" + aId},
        {meme, "100000;" + aId},
        {meme, "x;" + aId},
        {phrase, std::string(60, 'x') + ";" + aId},
        {phrase, "Hi;" + bId},  // speaking for the other player
        {emoji, std::int32_t{3}},
    };
    for (const auto& h : hostile) ASSERT_TRUE(on(a, [&] { return a.client()->raiseEvent(h.code, h.payload, false); }));
    devices_.runFor(0.8);
    EXPECT_TRUE(onlyFromA({true, "", "", "meme/3"}));
    EXPECT_FALSE(bubbleOn(b, bId).showing);
    // A flood: the first is shown, the rest come within its gap.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(on(a, [&] { return a.client()->raiseEvent(phrase, "Flood" + std::to_string(i) + ";" + aId, false); }));
    EXPECT_TRUE(devices_.runUntil([&] { return onlyFromA({true, "Flood0", "", ""}); }, 5));
    devices_.runFor(ChatReceiver::kMinGapSeconds);
    EXPECT_TRUE(onlyFromA({true, "Flood0", "", ""}));
}

}  // namespace
}  // namespace parvanta
