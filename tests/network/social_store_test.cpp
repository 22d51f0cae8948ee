// The database at start: a damaged file, one from a newer server or a data
// folder that cannot be made stops the server with a message naming it, and
// the file is left byte for byte as it was.
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "network/social_test_support.h"

namespace parvanta::testing {
namespace {

struct Outcome {
    int exitStatus = -1;
    std::string output;
};

// The server with `dataDir`, which must stop at once: its exit status and log.
Outcome startWith(const std::filesystem::path& dataDir) {
    const std::string command = ServerProcess::defaultBinary() + " --port 0 --data-dir '" + dataDir.string() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    Outcome outcome;
    char chunk[512];
    while (const std::size_t n = std::fread(chunk, 1, sizeof chunk, pipe)) outcome.output.append(chunk, n);
    outcome.exitStatus = WEXITSTATUS(pclose(pipe));
    return outcome;
}

std::string bytesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// A database as a later server would leave it.
void makeNewerDatabase(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE later (x); PRAGMA user_version = 99;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

TEST_F(SocialTest, ADatabaseTheServerCannotUseStopsItAndIsLeftAsItWas) {
    const std::filesystem::path file = folder / "social.sqlite3";
    const struct {
        const char* what;
        std::function<void()> prepare;
        const char* said;
    } cases[] = {
        {"a file that is no database", [&] { writeFile(file, std::string(8192, 'x')); }, "is damaged"},
        {"a database whose pages are torn",
         [&] {
             makeNewerDatabase(file);
             std::string bytes = bytesOf(file);
             bytes.replace(100, 200, std::string(200, '\xff'));
             writeFile(file, bytes);
         },
         "is damaged"},
        {"a database of a newer server", [&] { makeNewerDatabase(file); }, "newer than this server's"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        c.prepare();
        const std::string before = bytesOf(file);
        const Outcome outcome = startWith(folder);
        EXPECT_EQ(outcome.exitStatus, 1) << c.what << "\n" << outcome.output;
        EXPECT_NE(outcome.output.find(c.said), std::string::npos) << c.what << "\n" << outcome.output;
        EXPECT_NE(outcome.output.find(file.string()), std::string::npos) << c.what << "\n" << outcome.output;
        EXPECT_EQ(bytesOf(file), before) << c.what;
        EXPECT_FALSE(std::filesystem::exists(folder / "social.sqlite3-wal")) << c.what;
    }
}

TEST_F(SocialTest, ADataFolderThatCannotBeMadeStopsTheServer) {
    writeFile(folder / "taken", "a file, not a folder");
    const Outcome outcome = startWith(folder / "taken" / "data");
    EXPECT_EQ(outcome.exitStatus, 1) << outcome.output;
    EXPECT_NE(outcome.output.find("cannot create the data folder"), std::string::npos) << outcome.output;
}

}  // namespace
}  // namespace parvanta::testing
