// The fortune wheel in the menu of a headless phone with the whole app: a
// free spin and a paid spin paid through the wallet, the countdown on the
// wheel and on the home page resumed by every new menu, the buttons without
// a network or coins, and the reminders it schedules and shows.
#include <memory>

#include "app/menu_scene.h"
#include "platform/local_notifications.h"
#include "player/amount_format.h"
#include "player/analytics_log.h"
#include "player/static_strings.h"
#include "player/ticks.h"
#include "ui/fortune_wheel.h"
#include "ui/fortune_wheel_clock.h"
#include "ui/reminders.h"
#include "unit/connection_fixture.h"

namespace parvanta {
namespace {

namespace wheel = names::wheel;
namespace menu = names::menu;
constexpr std::int64_t kSecond = kTicksPerSecond;
constexpr std::int64_t kHour = 3600 * kSecond;
// With kOffset this is 05:30 local time, so five hours later it is still the same local day and
// the come-back reminder, due at seven the next morning, is pending.
constexpr std::int64_t kStart = 739'583LL * kTicksPerDay;  // UTC ticks: midnight of a day in 2025
constexpr std::int64_t kOffset = 19800;                  // UTC+05:30

// The whole app with a network, a clock the test moves and the recording
// notification scheduler.
struct WheelPhone : appdev::AppDevice {
    // The clock reads utc through the captured pointer on each call, so a test moves time by
    // changing the field. For the same reason a WheelPhone must stay where it was made.
    WheelPhone() {
        device.install(std::make_shared<TicksClock>(
            TicksClock{[this] { return utc + kOffset * kSecond; }, [] { return kOffset; }}));
        // Borrowed from the device, not owned. The cast holds only because the scheduler on this
        // device is the headless one.
        notifications = &static_cast<HeadlessNotifications&>(*device.find<LocalNotifications>());
    }
    // The menu of a player who plays offline, then the network comes.
    bool reachMenu() {
        // Named with its base, since the plain name would call this method again without end.
        if (!appdev::AppDevice::reachMenu()) return false;
        reachability->setReachable(true);
        run(1);
        return scene() == names::kMenuScene;
    }
    bool tap(const std::string& name) {
        Element* element = find(name);
        // False stands for a missing element as well as for a click that is refused.
        return element && element->click();
    }
    // Replaces the menu and runs two frames before a test looks at it. Look elements up again
    // afterwards, since the ones found earlier belong to the old menu.
    void reloadMenu() {
        engine().loadScene(names::kMenuScene);
        frame();
        frame();
    }
    // Looks the controller up on each call, so that it belongs to the menu now loaded. The menu
    // must be there first, as neither lookup is tested for null.
    FortuneWheel& wheel() { return *find(wheel::kController)->get<FortuneWheel>(); }
    // The menu with a free spin waiting: the record's first time is now, so
    // the interval passes before the menu is made again.
    bool menuWithFreeSpin() {
        if (!reachMenu()) return false;
        // Five hours is more than the four-hour interval, and the time moves before the reload so
        // that the new menu opens with the spin ready.
        utc += 5 * kHour;
        reloadMenu();
        return true;
    }
    int coins() { return localPlayer().wallet.coins(); }
    int diamonds() { return localPlayer().wallet.diamonds(); }
    const std::deque<std::string>& events() { return device.state<AnalyticsLog>().events(); }

    std::int64_t utc = kStart;
    HeadlessNotifications* notifications = nullptr;
};

// Follows one menu from the home page through a free spin, its popup and its countdown to a paid
// spin. The order matters: the paid button takes the place of the free one only after the free
// spin is used.
TEST(FortuneWheel, AFreeSpinThenAPaidSpinPayThroughTheWalletAndStartTheCountdown) {
    WheelPhone phone;
    ASSERT_TRUE(phone.menuWithFreeSpin());
    EXPECT_TRUE(phone.shown(wheel::kFreeTurnIndicatorHome));
    EXPECT_EQ(phone.find(wheel::kFreeTurnIndicatorHome)->text, "Free Spin Available");
    EXPECT_FALSE(phone.shown(wheel::kTimeToFreeTextHome));
    EXPECT_EQ(phone.find(menu::kFortuneWheelButton)->text, "Fortune wheel") << "no longer coming soon";

    ASSERT_TRUE(phone.tap(menu::kFortuneWheelButton));
    phone.frame();
    EXPECT_TRUE(phone.shown(menu::kWindowFortuneWheel));
    EXPECT_EQ(phone.find(wheel::kTimerText)->text, "Ready!");
    EXPECT_EQ(phone.find(wheel::kPaidSpinAmountText)->text, "300");
    EXPECT_EQ(phone.find(wheel::sectorLabel(0))->text, WheelDesign::sectors()[0].RewardValue);
    EXPECT_EQ(phone.find(wheel::kCoinsText)->text, "10 000");
    ASSERT_TRUE(phone.shown(wheel::kFreeTurnButton));
    EXPECT_FALSE(phone.shown(wheel::kPaidTurnButton));

    const int coins = phone.coins();
    const int diamonds = phone.diamonds();
    ASSERT_TRUE(phone.tap(wheel::kFreeTurnButton));
    FortuneWheel& wheel = phone.wheel();
    EXPECT_TRUE(wheel.spinning());
    EXPECT_EQ(phone.events().back(), "freeFortuneSpin");
    EXPECT_EQ(phone.engine().media().count(MediaKind::PlaySound, sounds::kWheelTurn), 1u);
    EXPECT_FALSE(phone.tap(wheel::kFreeTurnButton)) << "one spin at a time";
    // A free spin costs nothing and pays in one currency, so the sum of both balances changes
    // whichever it is.
    EXPECT_NE(phone.coins() + phone.diamonds(), coins + diamonds) << "the prize is saved as the wheel starts";
    const LocalNotification* freeSpin = phone.notifications->pendingWithId(Reminders::kFreeSpinId);
    ASSERT_NE(freeSpin, nullptr);
    EXPECT_EQ(freeSpin->title, "Dont Miss Out!");
    EXPECT_EQ(freeSpin->body, "Get your FREE fortune spin!");
    EXPECT_EQ(freeSpin->channel, "parvantaDefault");
    EXPECT_TRUE(freeSpin->reschedule);
    // The interval counts from the moment of the tap; utc has not moved since.
    EXPECT_EQ(freeSpin->deliverAtUnixSeconds, unixSecondsFromUtcTicks(phone.utc + 4 * kHour));

    // Runs the spin to its end in frames only. utc stands still, which is why the timer below
    // reads exactly 04:00:00.
    phone.run(4.1);
    EXPECT_FALSE(wheel.spinning());
    EXPECT_EQ(phone.engine().media().count(MediaKind::StopSound, sounds::kWheelTurn), 1u);
    const float final = wheel.finalAngle();
    EXPECT_EQ(phone.find(wheel::kCircle)->rotation, final);
    // Five full turns are 1800 degrees and the first of eight sectors lies at 45, so this spin
    // cannot end below 1845.
    EXPECT_GE(final, 1800.0f + 45.0f);
    // The next spin starts where this one ended, without the full turns: 1845 leaves 45, and 2160,
    // the last sector, leaves 360, which is taken back to 0.
    EXPECT_EQ(wheel.startAngle(), final - 1800.0f - (final - 1800.0f >= 360.0f ? 360.0f : 0.0f));
    // The draw is random, so the wallet tells which currency was won and which popup to expect.
    const bool wonCoins = phone.coins() != coins;
    const char* popup = wonCoins ? names::dialogs::kCoinsReward : names::dialogs::kDiamondsReward;
    const char* count = wonCoins ? names::dialogs::kCoinsRewardCount : names::dialogs::kDiamondsRewardCount;
    EXPECT_TRUE(phone.shown(popup));
    EXPECT_EQ(phone.find(count)->text, std::to_string(wonCoins ? phone.coins() - coins : phone.diamonds() - diamonds));

    EXPECT_EQ(phone.find(wheel::kTimerText)->text, "04:00:00");
    EXPECT_EQ(phone.find(wheel::kTimeToFreeTextHome)->text, "Next Spin 04:00:00");
    EXPECT_FALSE(phone.shown(wheel::kFreeTurnIndicatorHome));
    // 3:52:15 of the four hours pass, which leaves 0:07:45.
    phone.utc += 3 * kHour + 52 * 60 * kSecond + 15 * kSecond;
    phone.frame();
    EXPECT_EQ(phone.find(wheel::kTimerText)->text, "00:07:45");
    EXPECT_TRUE(phone.shown(wheel::kTimeToFreeTextHome));

    ASSERT_TRUE(phone.shown(wheel::kPaidTurnButton));
    EXPECT_FALSE(phone.shown(wheel::kFreeTurnButton));
    const int beforePaid = phone.coins();
    const int diamondsBeforePaid = phone.diamonds();
    ASSERT_TRUE(phone.tap(wheel::kPaidTurnButton));
    EXPECT_EQ(phone.events().back(), "paidFortuneSpin");
    // Allowing for the 300 paid isolates the prize. If diamonds were won it is 0, and the diamond
    // balance must have risen instead.
    const int paidPrize = phone.coins() - (beforePaid - 300);
    EXPECT_TRUE(paidPrize > 0 || phone.diamonds() > diamondsBeforePaid) << "300 paid, the prize added";
    EXPECT_EQ(phone.find(wheel::kCoinsText)->text, formatBalanceLabel(phone.coins()));
    phone.run(4.1);
    EXPECT_EQ(phone.find(wheel::kTimerText)->text.substr(0, 5), "00:07") << "a paid spin leaves the countdown";
}

TEST(FortuneWheel, EveryNewMenuResumesTheCountdownInsteadOfGrantingAFreeSpin) {
    WheelPhone phone;
    ASSERT_TRUE(phone.menuWithFreeSpin());
    ASSERT_TRUE(phone.tap(menu::kFortuneWheelButton));
    ASSERT_TRUE(phone.tap(wheel::kFreeTurnButton));
    phone.run(4.1);
    struct Step {
        const char* what;
        std::int64_t clockMoves;
        bool ready;
    };
    // The moves add up. With the free spin at T the clock reads T+1h, then T-23h, where the spin
    // lies in the future and a new interval starts from the present. Four hours on, at T-19h, the
    // spin is ready although the clock is still before T.
    const Step steps[] = {
        {"the menu made again", 0, false},
        {"an hour later", kHour, false},
        {"the clock set back a day", -24 * kHour, false},
        {"four hours on the clock as set back", 4 * kHour, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        phone.utc += step.clockMoves;
        phone.reloadMenu();
        phone.frame();
        EXPECT_EQ(phone.wheel().freeTurnAvailable(), step.ready);
        EXPECT_EQ(phone.shown(wheel::kFreeTurnIndicatorHome), step.ready);
        EXPECT_EQ(phone.shown(wheel::kTimeToFreeTextHome), !step.ready);
    }
}

TEST(FortuneWheel, WithoutANetworkBothButtonsGoAndWithoutCoinsThePaidOneIsGreyed) {
    WheelPhone phone;
    ASSERT_TRUE(phone.reachMenu());  // the first free spin is one interval away
    ASSERT_TRUE(phone.tap(menu::kFortuneWheelButton));
    phone.frame();
    ASSERT_TRUE(phone.shown(wheel::kPaidTurnButton));
    EXPECT_TRUE(phone.find(wheel::kPaidTurnButton)->interactable);

    phone.localPlayer().wallet.change(Currency::Coins, -phone.coins() + 299);
    phone.frame();
    Element* paid = phone.find(wheel::kPaidTurnButton);
    EXPECT_FALSE(paid->interactable);
    EXPECT_EQ(paid->color.a, 0.5f);
    // Calls the handler directly, past the greyed button, to show that the handler itself turns
    // down a spin that cannot be paid.
    phone.wheel().turnWheelButtonClick();
    EXPECT_EQ(phone.coins(), 299) << "a click that cannot be paid changes nothing";

    phone.reachability->setReachable(false);
    phone.frame();
    EXPECT_FALSE(phone.shown(wheel::kPaidTurnButton));
    EXPECT_FALSE(phone.shown(wheel::kFreeTurnButton));
    EXPECT_TRUE(phone.shown(wheel::kOfflineHint));
    // The interval has passed, yet without a network the click must not start even a free spin.
    phone.utc += 5 * kHour;
    phone.wheel().turnWheelButtonClick();
    EXPECT_FALSE(phone.wheel().spinning());
}

TEST(FortuneWheel, APlayerAtZeroCoinsSpinsTheFreeWheelBackToATable) {
    // At zero coins the draw leaves out diamonds and coin prizes too small for a table, whatever
    // the seed. A single seed could pass by luck.
    for (std::uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        WheelPhone phone;
        phone.device.random().reseed(seed);
        ASSERT_TRUE(phone.reachMenu());
        phone.localPlayer().wallet.change(Currency::Coins, -phone.coins());
        phone.utc += 5 * kHour;
        phone.reloadMenu();
        ASSERT_TRUE(phone.tap(menu::kFortuneWheelButton));
        ASSERT_TRUE(phone.tap(wheel::kFreeTurnButton));
        phone.run(4.1);
        EXPECT_GE(phone.coins(), StaticStrings::bidValues[0]);
        EXPECT_TRUE(phone.shown(names::dialogs::kCoinsReward));
    }
}

TEST(Reminders, TheComeBackReminderIsForSevenTheNextMorningLocalTime) {
    struct Case {
        const char* what;
        std::int64_t localSinceMidnight;
        std::int64_t offsetSeconds;
    };
    // The reminder is for the next calendar day even when seven is still ahead today: one second
    // after midnight it is nearly 31 hours away, one second before midnight it is 7 hours and 1
    // second away.
    const Case cases[] = {
        {"just after midnight", kSecond, kOffset},
        {"just before seven", 7 * kHour - kSecond, kOffset},
        {"after seven", 7 * kHour + kSecond, 0},
        {"late at night", 24 * kHour - kSecond, -18000},
    };
    const std::int64_t midnight = kStart;  // as a local midnight, in local ticks
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LocalNotification n = Reminders::comeBack(midnight + c.localSinceMidnight, c.offsetSeconds);
        const std::int64_t morningLocal = midnight + 24 * kHour + 7 * kHour;
        // Local time less the offset is UTC: seven o'clock is 01:30 UTC at +05:30 and 12:00 UTC at
        // an offset of -18000 seconds.
        EXPECT_EQ(n.deliverAtUnixSeconds, unixSecondsFromUtcTicks(morningLocal - c.offsetSeconds * kSecond));
        EXPECT_EQ(n.title, "Lets Get Back Playing!!");
        EXPECT_EQ(n.body, "Your Friends are waiting for you");
        EXPECT_EQ(n.channel, "parvantaReminder");
        EXPECT_EQ(n.smallIcon, "small_noti");
        EXPECT_FALSE(n.reschedule);
        EXPECT_FALSE(n.badgeNumber.has_value());
    }
}

TEST(Reminders, EachMenuMovesTheOneComeBackReminderAndTheSwitchGovernsBoth) {
    WheelPhone phone;
    ASSERT_TRUE(phone.reachMenu());
    phone.reloadMenu();
    phone.reloadMenu();
    HeadlessNotifications& n = *phone.notifications;
    EXPECT_EQ(n.pending().size(), 1u) << "three menus, one reminder for the morning";
    // sent() keeps each send while pending() holds one entry per id, so a repeated reminder adds
    // to the first list and replaces its entry in the second.
    EXPECT_GE(n.sent().size(), 3u);
    EXPECT_EQ(n.channels().size(), 2u) << "the two channels, registered once";
    EXPECT_EQ(n.channels()[1].id, "parvantaReminder");

    ASSERT_TRUE(phone.tap(menu::kSettingsButton));
    ASSERT_TRUE(phone.tap(menu::kNotificationsToggle));
    EXPECT_TRUE(n.pending().empty()) << "switched off: what was scheduled is cancelled";
    EXPECT_EQ(n.permissionRequests(), 0) << "never asked before the player switches reminders on";
    phone.reloadMenu();
    phone.utc += 5 * kHour;
    phone.reloadMenu();
    ASSERT_TRUE(phone.tap(menu::kFortuneWheelButton));
    // The spin starts the countdown although no reminder goes out, and that countdown is what the
    // switch has to pick up again below.
    ASSERT_TRUE(phone.tap(wheel::kFreeTurnButton));
    EXPECT_TRUE(n.pending().empty()) << "switched off: no reminder is scheduled";

    ASSERT_TRUE(phone.tap(menu::kSettingsButton));
    ASSERT_TRUE(phone.tap(menu::kNotificationsToggle));
    EXPECT_EQ(n.permissionRequests(), 1);
    EXPECT_NE(n.pendingWithId(Reminders::kComeBackId), nullptr);
    EXPECT_NE(n.pendingWithId(Reminders::kFreeSpinId), nullptr) << "the running countdown's reminder comes back";
    ASSERT_TRUE(phone.tap(menu::kNotificationsToggle));
    ASSERT_TRUE(phone.tap(menu::kNotificationsToggle));
    EXPECT_EQ(n.permissionRequests(), 1) << "asked once";
}

TEST(Reminders, AReminderThatFellDueWhileTheGameWasClosedIsShownAtTheNextStart) {
    WheelPhone phone;
    ASSERT_TRUE(phone.reachMenu());
    EXPECT_FALSE(phone.shown(wheel::kReminderDialog));
    phone.utc += 2 * 24 * kHour;  // past the next morning
    phone.reloadMenu();
    ASSERT_TRUE(phone.shown(wheel::kReminderDialog));
    Element* dialog = phone.find(wheel::kReminderDialog);
    EXPECT_EQ(dialog->text, "Lets Get Back Playing!!\nYour Friends are waiting for you");
    EXPECT_EQ(dialog->label, "Lets Get Back Playing!!");
    ASSERT_TRUE(phone.tap(menu::closeButton(wheel::kReminderDialog)));
    // The clock has not moved, so the reminder that this new menu schedules is not due, and a
    // dialog could only come from the old one.
    phone.reloadMenu();
    EXPECT_FALSE(phone.shown(wheel::kReminderDialog)) << "shown once";
}

TEST(LocalNotifications, AChannelLeftEmptyIsTheDefaultAndOneIdIsOnePendingNotification) {
    const auto notification = [](int id, const char* title, std::int64_t at, const char* channel = "") {
        LocalNotification made;
        made.id = id;
        made.title = title;
        made.deliverAtUnixSeconds = at;
        made.channel = channel;
        return made;
    };
    HeadlessNotifications n;
    n.send(notification(5, "a", 100));
    // The second send under id 5 takes the place of the first, with its own title, time and
    // channel.
    n.send(notification(5, "b", 50, "parvantaReminder"));
    n.send(notification(6, "c", 200));
    // The first send stays in this list although it is no longer pending, so its filled-in channel
    // can still be read.
    EXPECT_EQ(n.sent()[0].channel, "parvantaDefault");
    ASSERT_EQ(n.pending().size(), 2u);
    EXPECT_EQ(n.pendingWithId(5)->title, "b");
    // At 100 only b, set for 50, is due; c waits for 200. Taking b also removes it from the
    // pending ones.
    const auto due = n.takeMissed(100);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].title, "b");
    EXPECT_TRUE(n.takeMissed(100).empty()) << "handed over once";
    n.cancel(6);
    EXPECT_TRUE(n.pending().empty());
}


TEST(Reminders, AUserSwitchCancelsTheOldPlayersRemindersAndClearsTheShownOnes) {
    WheelPhone phone;
    ASSERT_TRUE(phone.reachMenu());
    // Without a pending reminder here, the empty list after the switch would prove nothing.
    ASSERT_FALSE(phone.notifications->pending().empty());
    ASSERT_TRUE(phone.tap(menu::kSettingsButton));
    ASSERT_TRUE(phone.tap(menu::kSwitchUserButton));
    ASSERT_TRUE(phone.tap(menu::kSwitchUserConfirmButton));
    EXPECT_TRUE(phone.notifications->pending().empty());
    EXPECT_EQ(phone.notifications->clearedShown(), 1);
}

}  // namespace
}  // namespace parvanta
