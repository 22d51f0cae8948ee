// Three parvanta-server processes sharing their directory on a real
// redis-server, and whole game devices spread over them: random tables
// filled by players who came in through different processes, a private
// room joined by its code through another process, and tables of every
// kind played one after another as parvanta-sim play --online plays them.
// Skipped with a message where redis-server is not installed or the server
// was built without its Redis directory.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>

#include "network/support/redis_process.h"
#include "network/support/scale_deployment.h"
#include "online/network_realtime_client.h"
#include "online_table.h"

namespace parvanta {
namespace {

using sim::OnlineMember;
using testing::ScaleDeployment;

constexpr double kSpeed = 200;
constexpr int kProcesses = 3;

// Why these tests cannot run here, or "".
std::string deploymentMissing() {
    if (const std::optional<std::string> why = testing::RedisProcess::redisMissing()) return *why;
    const std::string command = testing::ServerProcess::defaultBinary() + " --help 2>&1";
    std::string help;
    if (FILE* out = popen(command.c_str(), "r")) {
        char chunk[512];
        while (std::fgets(chunk, sizeof chunk, out)) help += chunk;
        pclose(out);
    }
    return help.find("--redis") == std::string::npos ? "parvanta-server has no --redis" : "";
}

class ScaleRooms : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = deploymentMissing(); !why.empty()) GTEST_SKIP() << why;
        redis_.emplace();
        deployment_ = std::make_unique<ScaleDeployment>(kProcesses, kSpeed, [this](int index) {
            const std::string port = std::to_string(testing::freeLoopbackPort());
            return std::vector<std::string>{"--port", port, "--redis", redis_->url(), "--process-id",
                                            "p" + std::to_string(index), "--public-url",
                                            "ws://127.0.0.1:" + port + "/ws"};
        });
    }

    // `count` devices, the n-th coming in through process n mod 3.
    std::vector<OnlineMember*> spreadDevices(const std::string& prefix, int count) {
        std::vector<OnlineMember*> members;
        for (int i = 0; i < count; ++i, ++devicesMade_)
            members.push_back(&deployment_->addDevice(prefix + std::to_string(i), devicesMade_ % kProcesses,
                                                      9500 + static_cast<std::uint64_t>(devicesMade_)));
        return members;
    }

    // Plays `matches` at one table of `members`; every match must end with
    // the same board on every device.
    std::vector<sim::TableMatch> play(const std::vector<OnlineMember*>& members, sim::TableKind kind, int matches) {
        sim::TableOptions options;
        options.kind = kind;
        options.mode = MyGameMode::Quick;
        options.matches = matches;
        sim::OnlineTable table(deployment_->devices(), members, options);
        std::vector<sim::TableMatch> played;
        const bool ended = deployment_->devices().runUntil(
            [&] {
                table.advance();
                for (sim::TableMatch& match : table.takeFinished()) played.push_back(match);
                return table.idle();
            },
            7200.0 * matches);
        EXPECT_TRUE(ended);
        EXPECT_EQ(table.brokenReason(), "");
        EXPECT_EQ(played.size(), static_cast<std::size_t>(matches));
        for (const sim::TableMatch& match : played) EXPECT_FALSE(match.failed) << match.problem;
        return played;
    }

    static const std::string& addressOf(OnlineMember& member) {
        return dynamic_cast<NetworkRealtimeClient&>(*member.client()).url();
    }
    static int computerSeats(const OnlineMember& member) {
        int count = 0;
        for (const SeatInfo& seat : member.tally().start().seats) count += seat.isBot;
        return count;
    }

    std::optional<testing::RedisProcess> redis_;
    std::unique_ptr<ScaleDeployment> deployment_;
    int devicesMade_ = 0;
};

TEST_F(ScaleRooms, ARandomTableFillsWithPlayersWhoCameInThroughEveryProcess) {
    const std::vector<OnlineMember*> members = spreadDevices("r", 4);
    ASSERT_TRUE(deployment_->allInMenu(120));
    play(members, sim::TableKind::Four, 1);
    for (OnlineMember* member : members) {
        EXPECT_EQ(computerSeats(*member), 0) << member->name() << ": four humans, no computer seat";
        EXPECT_EQ(member->room(), members.front()->room()) << member->name();
        EXPECT_EQ(addressOf(*member), addressOf(*members.front())) << member->name() << " followed the room";
    }
}

TEST_F(ScaleRooms, APrivateRoomIsJoinedByItsCodeThroughAnotherProcess) {
    const std::vector<OnlineMember*> members = spreadDevices("p", 2);
    ASSERT_TRUE(deployment_->allInMenu(120));
    ASSERT_NE(addressOf(*members[0]), addressOf(*members[1]));
    play(members, sim::TableKind::Private, 1);
    EXPECT_EQ(members[1]->room(), members[0]->room());
    EXPECT_EQ(addressOf(*members[1]), addressOf(*members[0])) << "the guest went to the creator's process";
}

TEST_F(ScaleRooms, TablesOfEveryKindPlayOneAfterAnotherOverThreeProcesses) {
    struct Kind {
        sim::TableKind kind;
        int devices;
    };
    const Kind kinds[] = {{sim::TableKind::Two, 2}, {sim::TableKind::Four, 4}, {sim::TableKind::Private, 2}};
    std::vector<std::vector<OnlineMember*>> tables;
    for (const Kind& kind : kinds) tables.push_back(spreadDevices("k" + std::to_string(tables.size()), kind.devices));
    ASSERT_TRUE(deployment_->allInMenu(120));
    for (std::size_t i = 0; i < tables.size(); ++i) {
        SCOPED_TRACE("table kind " + std::to_string(i));
        play(tables[i], kinds[i].kind, 2);
    }
}

}  // namespace
}  // namespace parvanta
