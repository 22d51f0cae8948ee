// How long a worker lets its write rounds run, from how busy it was: the
// shortest while it has time to spare, doubling while it is busy nearly
// all the time, up to the longest, and halving once it has time again.
#include <gtest/gtest.h>

#include <vector>

#include "write_rounds.h"

namespace parvanta::server {
namespace {

using namespace std::chrono_literals;

struct Course {
    const char* name;
    std::vector<double> busyShares;
    std::chrono::milliseconds length;  // after them
};

TEST(WriteRounds, LengthFollowsHowBusyTheWorkerIs) {
    const std::vector<Course> courses = {
        {"never measured", {}, WriteRounds::kShortRound},
        {"time to spare", {0.1, 0.5, 0.59}, WriteRounds::kShortRound},
        {"busy from the start", {1.0}, 4ms},
        {"busy for long: no longer than the longest", std::vector<double>(20, 1.0), WriteRounds::kLongRound},
        {"between the two bounds it keeps its length", {1.0, 0.9, 0.7, 0.6, 0.84}, 8ms},
        {"time to spare again", {1.0, 1.0, 1.0, 0.3}, 8ms},
        {"idle for long: no shorter than the shortest", {1.0, 1.0, 0.0, 0.0, 0.0, 0.0}, WriteRounds::kShortRound},
    };
    for (const Course& course : courses) {
        SCOPED_TRACE(course.name);
        asio::io_context context;
        WriteRounds& rounds = WriteRounds::of(context);
        for (const double share : course.busyShares) rounds.adapt(share);
        EXPECT_EQ(rounds.length(), course.length);
    }
}

}  // namespace
}  // namespace parvanta::server
