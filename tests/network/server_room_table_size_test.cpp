// The room table's default size: as many of the costliest room a client can
// make as fit in a quarter of the memory, within bounds, and the server
// starts with it when no --max-rooms is given.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "network/support/server_process.h"
#include "room_table_size.h"

namespace parvanta::testing {
namespace {

TEST(RoomTableSize, AQuarterOfTheMemoryOverTheCostliestRoomWithinBounds) {
    constexpr std::uint64_t kGiB = 1024ull * 1024 * 1024;
    const struct {
        std::uint64_t memory;
        std::size_t rooms;
    } cases[] = {
        {0, 10'000},                                 // unknown: the size the server always had
        {256 * 1024 * 1024, server::kFewestRooms},   // a small box still takes a fair number
        {2 * kGiB, 2 * kGiB / 4 / server::kRoomCostBytes},
        {64 * kGiB, 64 * kGiB / 4 / server::kRoomCostBytes},
        {1024 * 1024 * kGiB, server::kMostRooms},
    };
    for (const auto& c : cases) EXPECT_EQ(server::roomTableSizeFor(c.memory), c.rooms) << c.memory;
}

TEST(RoomTableSize, TheServerStartsWithTheSizeItsMemoryGives) {
    ServerProcess server;
    server.stop();
    std::ifstream in(server.logPath());
    std::stringstream log;
    log << in.rdbuf();
    const std::string expected = "max_rooms=" + std::to_string(server::roomTableSizeFor(server::usableMemoryBytes()));
    EXPECT_NE(log.str().find(expected), std::string::npos) << log.str();
}

}  // namespace
}  // namespace parvanta::testing
