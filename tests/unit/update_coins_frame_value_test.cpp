#include <gtest/gtest.h>

#include "platform/device.h"
#include "player/local_player.h"
#include "player/update_coins_frame_value.h"

using namespace parvanta;

TEST(UpdateCoinsFrameValue, FollowsTheBalanceWithinAFifthOfASecond) {
    Device device;
    Device::Scope scope(device);
    Element& label = device.engine().create("CoinsLabel", ElementKind::Text);
    label.text = "designed";
    label.add<UpdateCoinsFrameValue>();
    auto& record = *LocalPlayer::current().record.localData();

    device.tick(0);
    device.tick(0.2);
    EXPECT_EQ(label.text, "designed") << "a balance of 0 at the first check leaves the label as designed";

    record.set("Coins", "1234567");
    device.tick(0.1);
    EXPECT_EQ(label.text, "designed");
    device.tick(0.1);
    EXPECT_EQ(label.text, "1 234 567");

    record.set("Coins", "0");
    device.tick(0.2);
    EXPECT_EQ(label.text, "0");
}
