// A process of a deployment killed mid-match: its players see the
// connection dialog, their devices go on to the next process of their list
// and play there again. Three real parvanta-server processes, whole game
// devices on one shared clock.
#include <gtest/gtest.h>

#include <signal.h>

#include "app/match_start.h"
#include "network/support/scale_deployment.h"
#include "online/connection_lost_controller.h"
#include "online/online_links.h"
#include "online/network_realtime_client.h"
#include "online_table.h"

namespace parvanta {
namespace {

using sim::OnlineMember;
using testing::ScaleDeployment;

// Two devices enter through process 0, get into a match, and lose that process to a SIGKILL. One
// polling loop then waits until both have shown the dialog, are back in the menu and are connected
// again, after which an OnlineTable plays a further match with the same two. Time limits are in
// game seconds: at 200 per real second, 120 is 0.6 s and 7200 is 36 s.
constexpr double kSpeed = 200;

// A missing controller or canvas counts as not shown, so this can be polled in whatever scene the
// device is.
bool lostDialogShown(OnlineMember& member) {
    return ScaleDeployment::on(member, [] {
        ConnectionLostController* lost = OnlineLinks::current().connectionLost;
        return lost && lost->canvas && lost->canvas->activeInHierarchy();
    });
}

// The cast is to a reference: a client of another type throws std::bad_cast instead of yielding
// null.
const std::string& addressOf(OnlineMember& member) {
    return dynamic_cast<NetworkRealtimeClient&>(*member.client()).url();
}

TEST(ScaleFailover, PlayersOfAKilledProcessSeeTheDialogAndPlayAgainOnAnother) {
    ScaleDeployment deployment(3, kSpeed);
    sim::OnlineDevices& devices = deployment.devices();
    OnlineMember& ana = deployment.addDevice("ana", 0, 9400);
    OnlineMember& bo = deployment.addDevice("bo", 0, 9401);
    ASSERT_TRUE(deployment.allInMenu(120));

    for (OnlineMember* member : {&ana, &bo}) {
        ASSERT_TRUE(ScaleDeployment::on(*member, [&] {
            member->sim().ensureCoins(300);
            return startOnlineMatch(MyGameMode::Quick, MyGameType::TwoPlayer, 300);
        })) << member->name();
        // Waiting here lets bo find ana's open room; asking together, each could open its own.
        ASSERT_TRUE(devices.runUntil([&] { return member->client()->inRoom(); }, 30)) << member->name();
    }
    ASSERT_TRUE(devices.runUntil([&] { return ana.inScene(names::kGameScene) && bo.inScene(names::kGameScene); }, 120));
    devices.runFor(10);
    ASSERT_EQ(addressOf(ana), deployment.server(0).url());

    // SIGKILL cannot be caught, so the process has no chance to take leave of its clients.
    ASSERT_EQ(::kill(deployment.server(0).pid(), SIGKILL), 0);
    deployment.server(0).stop();
    bool anaSaw = false, boSaw = false;
    ASSERT_TRUE(devices.runUntil(
        [&] {
            // Each sighting is latched, because the two dialogs need not be visible in the same
            // poll, nor still be up once both devices are ready.
            anaSaw = anaSaw || lostDialogShown(ana);
            boSaw = boSaw || lostDialogShown(bo);
            return anaSaw && boSaw && ana.inMenu() && bo.inMenu() && ana.client()->isConnectedAndReady() &&
                   bo.client()->isConnectedAndReady();
        },
        120))
        << "dialog ana " << anaSaw << " bo " << boSaw;
    EXPECT_EQ(addressOf(ana), deployment.server(1).url()) << "the next process of the list";
    EXPECT_EQ(addressOf(bo), deployment.server(1).url());
    for (OnlineMember* member : {&ana, &bo})
        ScaleDeployment::on(*member, [] { OnlineLinks::current().connectionLost->closeLostDialog(); });

    sim::TableOptions options;
    // The match count stays at its default, which the check for exactly one played match relies
    // on.
    options.kind = sim::TableKind::Two;
    options.mode = MyGameMode::Quick;
    sim::OnlineTable table(devices, {&ana, &bo}, options);
    std::vector<sim::TableMatch> played;
    ASSERT_TRUE(devices.runUntil(
        [&] {
            table.advance();
            for (sim::TableMatch& match : table.takeFinished()) played.push_back(match);
            return table.idle();
        },
        7200));
    EXPECT_EQ(table.brokenReason(), "");
    ASSERT_EQ(played.size(), 1u);
    EXPECT_FALSE(played[0].failed) << played[0].problem;
}

}  // namespace
}  // namespace parvanta
