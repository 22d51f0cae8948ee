// The leaderboard through the real parvanta-server: two players' devices
// report their coins by themselves, and the leaderboard window of either
// lists both, the richer first, with the asker's own rank.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/menu_scene.h"
#include "network/support/network_devices.h"
#include "online/online_links.h"
#include "online/online_session.h"
#include "online/score_report.h"
#include "player/amount_format.h"
#include "player/local_player.h"
#include "player/wallet.h"
#include "ui/leaderboard_window.h"

namespace parvanta {
namespace {

using sim::OnlineMember;
namespace board = names::leaderboard;

constexpr double kSpeed = 200;
constexpr double kLogin = 120;
// The server's longest wait before it stores a reported score, and a little.
constexpr auto kScoreFlush = std::chrono::milliseconds(3500);

class NetworkLeaderboard : public testing::NetworkDevices {
protected:
    NetworkLeaderboard() : NetworkDevices(kSpeed, 9100) {}

    Element& find(OnlineMember& member, const char* name) { return *member.sim().engine().find(name); }
    LeaderboardWindow& window(OnlineMember& member) { return *find(member, board::kWindow).get<LeaderboardWindow>(); }
    std::string nickOf(OnlineMember& member) {
        return on(member, [] { return OnlineLinks::current().session->guest.playerName; });
    }
    // Opens the window until its answer lists `count` players. The server
    // ranks a report once it has stored it (within kScoreFlush, in real
    // time), and answers a connection a few leaderboards in each 10 s.
    bool openUntilListed(OnlineMember& asker, std::size_t count) {
        for (int attempt = 0; attempt < 4; ++attempt) {
            std::this_thread::sleep_for(kScoreFlush);
            if (!on(asker, [&] { return find(asker, names::menu::kLeaderboardButton).click(); })) return false;
            devices_.runUntil([&] { return find(asker, board::kOwn).activeSelf(); }, 30);
            if (window(asker).shownRows().size() >= count) return true;
            on(asker, [&] { find(asker, board::kWindow).setActive(false); });
            devices_.runFor(1);
        }
        return false;
    }
    int changeCoins(OnlineMember& member, int count) {
        return on(member, [count] { return LocalPlayer::current().wallet.change(Currency::Coins, count); });
    }
};

TEST_F(NetworkLeaderboard, TwoPlayersReportTheirCoinsAndSeeEachOtherInOrder) {
    OnlineMember& rich = addDevice("rich");
    OnlineMember& poor = addDevice("poor");
    ASSERT_TRUE(devices_.runUntil([&] { return rich.inMenu() && poor.inMenu(); }, kLogin));
    // Several changes each: the last balance is the one that counts.
    changeCoins(rich, 100);
    const int richCoins = changeCoins(rich, 4900);
    changeCoins(poor, -1000);
    const int poorCoins = changeCoins(poor, -2000);
    devices_.runFor(ScoreReportSchedule::kReportInterval + 2);

    for (OnlineMember* asker : {&poor, &rich}) {
        SCOPED_TRACE(asker->name());
        ASSERT_TRUE(openUntilListed(*asker, 2)) << find(*asker, board::kStatus).text;
        const auto& rows = window(*asker).shownRows();
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0], (LeaderboardRow{"1", nickOf(rich), formatBalanceLabel(richCoins)}));
        EXPECT_EQ(rows[1], (LeaderboardRow{"2", nickOf(poor), formatBalanceLabel(poorCoins)}));
        const bool isRich = asker == &rich;
        EXPECT_EQ(find(*asker, board::kOwn).text, std::string("Your rank: ") + (isRich ? "1" : "2") + " \u00b7 " +
                                                      formatBalanceLabel(isRich ? richCoins : poorCoins) + " coins");
    }
}

}  // namespace
}  // namespace parvanta
