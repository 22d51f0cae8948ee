/*
 * Checks that a label's text follows the coin balance within the wallet change itself, with no
 * frame needed. The first tick attaches the component to the wallet and must not overwrite the
 * designed text. Destroying the label ends the updates while the wallet goes on counting.
 */
#include <gtest/gtest.h>

#include "platform/device.h"
#include "player/local_player.h"
#include "player/update_coins_frame_value.h"

using namespace parvanta;

TEST(UpdateCoinsFrameValue, FollowsEveryWalletChangeAtOnceGroupedAndZeroAsZero) {
    Device device;
    Device::Scope scope(device);
    Element& label = device.engine().create("CoinsLabel", ElementKind::Text);
    label.text = "designed";
    label.add<UpdateCoinsFrameValue>();
    Wallet& wallet = LocalPlayer::current().wallet;

    device.tick(0);
    EXPECT_EQ(label.text, "designed") << "a balance of 0 at the start leaves the label as designed";

    struct Step {
        long long change;
        const char* shown;
    };
    // These are changes, not balances: 1234567 - 1234562 leaves 5, shown as "05", and five less
    // gives a plain "0".
    const Step steps[] = {{1234567, "1 234 567"}, {-1234562, "05"}, {-5, "0"}, {2500, "2 500"}, {0, "2 500"}};
    for (const Step& step : steps) {
        wallet.change(Currency::Coins, step.change);
        EXPECT_EQ(label.text, step.shown) << "after " << step.change << ", with no frame in between";
    }
    wallet.change(Currency::Diamonds, 7);
    EXPECT_EQ(label.text, "2 500") << "diamonds are not its business";

    device.engine().destroy(label);
    device.tick(0);
    wallet.change(Currency::Coins, 1);  // a label gone hears nothing
    EXPECT_EQ(wallet.coins(), 2501);
}
