// The leaderboard window: the rows and the own standing made of the
// service's answer, and the window asking on each open, saying it loads,
// listing the answer, and saying plainly why when there is none.
#include <gtest/gtest.h>

#include <vector>

#include "app/menu_scene.h"
#include "ui/leaderboard_rows.h"
#include "ui/leaderboard_window.h"
#include "unit/connection_fixture.h"
#include "unit/scripted_realtime.h"

namespace parvanta {
namespace {

using appdev::AppDevice;
using appdev::OnlineAppDevice;
namespace board = names::leaderboard;
namespace menu = names::menu;

// Runs the two text functions on hand-made answers, with no device. The rows keep the service's
// order and ranks, so a tie reads 1, 2, 2, 4, and an entry with rank 0 is dropped.
TEST(LeaderboardRows, RanksNamesAndGroupedCoinsInTheServicesOrder) {
    struct Case {
        const char* what;
        wire::Leaderboard answer;
        std::vector<LeaderboardRow> rows;
        std::string own;
    };
    // The last two numbers of an answer are the player's own rank and coins, and the own line is
    // made from these, not looked up in the rows. Coins are grouped by threes with spaces, 1234567
    // as "1 234 567". A single digit above zero gets a leading zero, so 5 reads "05", but 0 stays
    // "0".
    const Case cases[] = {
        {"empty, unranked", {}, {}, kNotRankedText},
        {"ties share a rank",
         {{{1, "Ann", 90000}, {2, "Bo", 1234567}, {2, "Cy", 1234567}, {4, "Di", 0}}, 4, 0},
         {{"1", "Ann", "90 000"}, {"2", "Bo", "1 234 567"}, {"2", "Cy", "1 234 567"}, {"4", "Di", "0"}},
         "Your rank: 4 \u00b7 0 coins"},
        {"markup stays text", {{{1, "<b>Eve</b>", 5}}, 1, 5}, {{"1", "<b>Eve</b>", "05"}}, "Your rank: 1 \u00b7 05 coins"},
        {"negative balances", {{{7, "Fay", -2500}}, 7, -2500}, {{"7", "Fay", "-2 500"}}, "Your rank: 7 \u00b7 -2 500 coins"},
        {"no rank is not shown", {{{0, "Gus", 10}, {1, "Hal", 9}}, 0, 0}, {{"1", "Hal", "09"}}, kNotRankedText},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(leaderboardRows(c.answer), c.rows) << c.what;
        EXPECT_EQ(ownStandingText(c.answer), c.own) << c.what;
    }
}

TEST(LeaderboardRows, AtMostTheServicesHundred) {
    wire::Leaderboard answer;
    // Ranks and coins are all different, so the limit is the one reason for rows to be missing.
    for (int i = 1; i <= 130; ++i) answer.top.push_back({i, "p" + std::to_string(i), 1000 - i});
    EXPECT_EQ(leaderboardRows(answer).size(), wire::kLeaderboardSize);
}

// The code decides the sentence: the two named codes have wording of their own, and another code
// such as -2 has the service's message put into a general sentence.
TEST(LeaderboardRows, ARefusalSaysWhy) {
    EXPECT_NE(leaderboardFailureText({"leaderboard", wire::kRateLimited, "rate limited"}).find("too often"),
              std::string::npos);
    EXPECT_NE(leaderboardFailureText({"leaderboard", wire::kSocialUnavailable, ""}).find("not available"),
              std::string::npos);
    EXPECT_EQ(leaderboardFailureText({"leaderboard", -2, "the store is busy"}),
              "The leaderboard could not be loaded: the store is busy.");
}

// The tests play the service themselves: the window's requests collect in phone.service->social,
// and an answer is handed in with socialEvent and takes effect in the frame run after it.
struct OpenLeaderboard : ::testing::Test {
    OnlineAppDevice phone;

    void SetUp() override { ASSERT_TRUE(phone.reachMenu()); }
    LeaderboardWindow& window() { return *phone.find(board::kWindow)->get<LeaderboardWindow>(); }
    // A hidden status line counts as empty, so comparing with "" checks that no message is left on
    // the window.
    std::string status() { return phone.shown(board::kStatus) ? phone.find(board::kStatus)->text : ""; }
    // Counts over the whole life of the phone and is not reset, which is why the second opening
    // expects 2.
    int asked() {
        int count = 0;
        for (const auto& request : phone.service->social) count += std::holds_alternative<wire::ShowLeaderboard>(request);
        return count;
    }
    void open() {
        // A fatal failure here ends this helper only; the calling test goes on to its next line.
        ASSERT_TRUE(phone.find(menu::kLeaderboardButton)->click());
        phone.frame();
    }
};

TEST_F(OpenLeaderboard, AsksOnEachOpenAndListsTheAnswer) {
    EXPECT_EQ(phone.find(menu::kLeaderboardButton)->text, "Leaderboard") << "no longer coming soon";
    open();
    EXPECT_TRUE(phone.shown(board::kWindow));
    EXPECT_EQ(asked(), 1);
    EXPECT_EQ(status(), LeaderboardWindow::kLoadingText);
    EXPECT_FALSE(phone.shown(board::kOwn));

    // Two rows, with the player in second place, so the own line must agree with the row for Bo.
    phone.service->socialEvent(wire::Leaderboard{{{1, "Ann", 90000}, {2, "Bo", 500}}, 2, 500});
    phone.frame();
    EXPECT_EQ(status(), "");
    ASSERT_EQ(window().shownRows().size(), 2u);
    Element& list = *phone.find(board::kList);
    EXPECT_EQ(list.role, ElementRole::List);
    EXPECT_FALSE(list.label.empty()) << "the list is named for a screen reader";
    Element& second = *list.children()[1];
    EXPECT_EQ(second.role, ElementRole::ListItem);
    EXPECT_EQ(second.find(LeaderboardWindow::kNickName)->text, "Bo");
    EXPECT_EQ(second.find(LeaderboardWindow::kCoinsName)->text, "500");
    EXPECT_EQ(phone.find(board::kOwn)->text, "Your rank: 2 \u00b7 500 coins");

    ASSERT_TRUE(phone.find(menu::closeButton(board::kWindow))->click());
    // Gives the window time to finish closing, so that the next click is a real new opening.
    phone.run(1);
    open();
    EXPECT_EQ(asked(), 2) << "refreshed on each open";
    EXPECT_EQ(status(), LeaderboardWindow::kLoadingText);
    // Shorter than the first answer and with own rank 0, to check that neither the second row nor
    // the earlier standing stays visible.
    phone.service->socialEvent(wire::Leaderboard{{{1, "Cy", 7}}, 0, 0});
    phone.frame();
    EXPECT_EQ(window().shownRows().size(), 1u);
    // Row elements outlast the answer they were made for: the second is still a child of the list
    // and is merely switched off.
    EXPECT_FALSE(list.children()[1]->activeSelf()) << "the row of the earlier answer is hidden";
    EXPECT_EQ(phone.find(board::kOwn)->text, kNotRankedText);
}

TEST_F(OpenLeaderboard, SaysWhyWhenThereIsNoAnswer) {
    open();
    // A refusal names the request it belongs to. This one is for "friends", so the window must go
    // on waiting.
    phone.service->socialEvent(wire::SocialFailed{"friends", -2, "another request's refusal"});
    phone.frame();
    EXPECT_EQ(status(), LeaderboardWindow::kLoadingText) << "not this request's";
    phone.service->socialEvent(wire::SocialFailed{"leaderboard", wire::kRateLimited, "rate limited"});
    phone.frame();
    EXPECT_NE(status().find("too often"), std::string::npos);

    phone.engine().find(menu::closeButton(board::kWindow))->click();
    phone.run(1);
    open();
    // Half a second past the limit. The new opening has dropped the earlier refusal and waits
    // again from the start.
    phone.run(LeaderboardWindow::kAnswerTimeout + 0.5);
    EXPECT_EQ(status(), LeaderboardWindow::kSilentText) << "a silent server is not waited for for ever";
    EXPECT_TRUE(phone.find(board::kList)->children().empty());
}

// With no server to ask, the reason is there after a single frame, without waiting for the answer
// to time out, and the window still opens.
TEST(Leaderboard, WithoutTheServerTheWindowSaysSo) {
    AppDevice phone;  // no network: the service runs offline
    ASSERT_TRUE(phone.reachMenu());
    ASSERT_TRUE(phone.find(names::menu::kLeaderboardButton)->click());
    phone.frame();
    EXPECT_TRUE(phone.shown(board::kWindow));
    EXPECT_EQ(phone.find(board::kStatus)->text, LeaderboardWindow::kNoServerText);
    EXPECT_TRUE(phone.find(board::kList)->children().empty());
}

}  // namespace
}  // namespace parvanta
