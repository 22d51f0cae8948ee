// Usage events against the real server: batches are counted per UTC day and
// name and acknowledged once stored; a batch with one bad event is refused
// whole; the operator reads the counts at GET /usage, which is off unless
// asked for and then answers only with the operator's token.
#include <cstdio>
#include <fstream>

#include "network/social_test_support.h"

namespace parvanta::testing {
namespace {

using namespace wire;

// This one string goes into the server's token file and into the Authorization header, so the 200
// and 401 cases below depend on both sides using it.
const std::string kToken = "operator-token-0123456789";

// Month and day are padded with zeros, as in 2026-03-07, because the server refuses a day written
// like 2026-1-01. Ten characters and the terminator fit the buffer.
std::string dayText(std::chrono::sys_days day) {
    const std::chrono::year_month_day date(day);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()));
    return text;
}

// The clock is floored to whole UTC days and the offset is added to that day count before it
// becomes a calendar date, so month ends come out right: offset -1 on 2026-03-01 gives 2026-02-28.
std::string daysFromToday(int offset) {
    return dayText(std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()) + std::chrono::days(offset));
}

class SocialUsage : public SocialTest {
protected:
    std::vector<std::string> withEndpoint() {
        const auto tokenFile = folder / "operator-token";
        // The temporary stream closes at the end of this statement, so the token is on disk before
        // a server gets the flags. The file ends in a newline that the header does not carry, yet
        // the two must match.
        std::ofstream(tokenFile) << kToken << "\n";
        return flags({"--usage-endpoint", "--operator-token-file", tokenFile.string()});
    }
    static HttpResult asOperator(const ServerProcess& server, const std::string& target) {
        return httpGet(server.port(), target, "Bearer " + kToken);
    }
};

// Two users report on one server and their counts for the same day and name add up: 2 + 3 from Ana
// and 10 from Bo give the 15 read below. Both acknowledgements are awaited before the first GET,
// since a batch is acknowledged only once it is stored.
TEST_F(SocialUsage, BatchesAreCountedPerDayAndNameOnceStored) {
    ServerProcess server(withEndpoint());
    auto ana = socialClient(server.port(), "u-ana", "Ana");
    auto bo = socialClient(server.port(), "u-bo", "Bo");
    const std::string today = daysFromToday(0), yesterday = daysFromToday(-1);
    ana->send(ReportUsage{7, {{"freeSpin", today, 2}, {"freeSpin", today, 3}, {"shopOpened", yesterday, 1}}});
    bo->send(ReportUsage{1, {{"freeSpin", today, 10}}});
    EXPECT_EQ(ana->waitFor<UsageStored>()->batch, 7);
    EXPECT_EQ(bo->waitFor<UsageStored>()->batch, 1);
    ana->send(ReportUsage{8, {}});
    EXPECT_EQ(ana->waitFor<UsageStored>()->batch, 8) << "an empty batch is stored as it is";

    // The days come oldest first, although Ana's batch named today before yesterday.
    EXPECT_EQ(asOperator(server, "/usage").body, R"({"days":[")" + yesterday + R"(",")" + today + "\"]}\n");
    EXPECT_EQ(asOperator(server, "/usage?day=" + today).body,
              R"({"day":")" + today + R"(","counts":{"freeSpin":15}})" "\n");
    EXPECT_EQ(asOperator(server, "/usage?day=" + yesterday).body,
              R"({"day":")" + yesterday + R"(","counts":{"shopOpened":1}})" "\n");
    // A day without events is answered with empty counts, not with an error.
    EXPECT_EQ(asOperator(server, "/usage?day=2020-01-01").body, R"({"day":"2020-01-01","counts":{}})" "\n");
}

TEST_F(SocialUsage, ABatchWithOneBadEventIsRefusedWhole) {
    ServerProcess server(withEndpoint());
    const std::string today = daysFromToday(0);
    const struct {
        UsageCount bad;
        const char* what;
    } cases[] = {
        {{"free-spin", today, 1}, "a name with a dash"},
        {{"", today, 1}, "an empty name"},
        {{std::string(41, 'a'), today, 1}, "a name of 41 characters"},
        {{"spin", "2026-02-30", 1}, "a day that does not exist"},
        {{"spin", "2026-1-01", 1}, "a day written otherwise"},
        {{"spin", "2026-01-0x", 1}, "a day with a letter"},
        {{"spin", daysFromToday(-31), 1}, "a day 31 days ago"},
        {{"spin", daysFromToday(2), 1}, "the day after tomorrow"},
    };
    for (const auto& c : cases) {
        // Each case gets a new connection, so neither a late answer nor a used-up batch limit
        // carries over to the next.
        auto device = socialClient(server.port(), "u-ana", "Ana");
        // The good event stands before the bad one, so a server that stored events as it read them
        // would already have counted goodOne when it met the refusal.
        device->send(ReportUsage{3, {{"goodOne", today, 1}, c.bad}});
        const auto failed = refusal(*device);
        ASSERT_TRUE(failed) << c.what;
        EXPECT_EQ(failed->code, kOperationInvalid) << c.what;
        EXPECT_EQ(failed->op, "usage");
    }
    // The edges are fair: 40 characters, 30 days ago, tomorrow.
    auto device = socialClient(server.port(), "u-ana", "Ana");
    device->send(ReportUsage{4, {{std::string(40, 'a'), daysFromToday(-30), 1}, {"Spin_2", daysFromToday(1), 1}}});
    EXPECT_TRUE(device->waitFor<UsageStored>());
    // The accepted batch named only tomorrow and the day 30 days ago, so any count for today could
    // come only from a goodOne of a refused batch.
    EXPECT_EQ(asOperator(server, "/usage?day=" + today).body, R"({"day":")" + today + R"(","counts":{}})" "\n");
    device.reset();  // closed first, so the server stops without its grace period
    server.stop();
    std::ifstream log(server.logPath());
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("event=usage_refused"), std::string::npos);
}

// Runs without the usage endpoint: batches are stored and acknowledged even when nobody can read
// them over HTTP. Ten batches on one connection pass and the eleventh is refused.
TEST_F(SocialUsage, BatchesAreLimitedPerConnection) {
    ServerProcess server(flags());
    auto device = socialClient(server.port(), "u-ana", "Ana");
    for (int i = 0; i < 10; ++i) {
        device->send(ReportUsage{i, {{"spin", daysFromToday(0), 1}}});
        ASSERT_TRUE(device->waitFor<UsageStored>()) << i;
    }
    device->send(ReportUsage{10, {{"spin", daysFromToday(0), 1}}});
    EXPECT_EQ(refusal(*device)->code, kRateLimited);
    // The same user id on a second connection, which shows that the limit belongs to the
    // connection and not to the user.
    auto tablet = socialClient(server.port(), "u-ana", "Ana");
    tablet->send(ReportUsage{11, {{"spin", daysFromToday(0), 1}}});
    EXPECT_TRUE(tablet->waitFor<UsageStored>()) << "another connection has its own budget";
}

TEST_F(SocialUsage, TheEndpointIsOffUnlessAskedForAndThenWantsTheToken) {
    {
        // Even the right token gets 404 here, as if the path did not exist. The block ends this
        // server before the next one uses the same folder.
        ServerProcess server(flags());
        EXPECT_EQ(httpGet(server.port(), "/usage", "Bearer " + kToken).status, 404);
    }
    EXPECT_THROW(ServerProcess(flags({"--usage-endpoint"})), std::runtime_error) << "on without a token";
    ServerProcess server(withEndpoint());
    // The token must match as a whole: one character short, one too many, or sent without the
    // Bearer scheme gives 401. With the right token, a malformed day or an unknown parameter gives
    // 400.
    const struct {
        std::string target;
        std::string authorization;
        int status;
    } cases[] = {
        {"/usage", "", 401},
        {"/usage", "Bearer " + kToken.substr(1), 401},
        {"/usage", "Bearer " + kToken + "x", 401},
        {"/usage", kToken, 401},
        {"/usage", "Bearer " + kToken, 200},
        {"/usage?day=" + daysFromToday(0), "Bearer " + kToken, 200},
        {"/usage?day=yesterday", "Bearer " + kToken, 400},
        {"/usage?month=2026-12", "Bearer " + kToken, 400},
    };
    for (const auto& c : cases)
        EXPECT_EQ(httpGet(server.port(), c.target, c.authorization).status, c.status) << c.target << " / " << c.authorization;
}

}  // namespace
}  // namespace parvanta::testing
