// parvanta: native-only (processes)
// Two instances of the game on one data folder (two windows, a second start
// while the first still runs): one of them writes, the other is told it may
// not, and no save of the writer is torn or lost on the way.
#include "platform/storage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/device.h"

namespace parvanta {
namespace {

const std::string kFile = "localData.save";
constexpr std::size_t kRecordSize = 48 * 1024;  // large enough that interleaved writes show

class DataFolder {
public:
    DataFolder() {
        char pattern[] = "/tmp/parvanta-lock-XXXXXX";
        if (::mkdtemp(pattern)) path_ = pattern;
    }
    ~DataFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) out.push_back(entry.path().filename());
        return out;
    }

private:
    std::string path_;
};

// Save number `n` of writer `w`: a header line, then a body only that save
// has, so a file mixed from two saves is told apart from both.
Bytes saveOf(char writer, int n) {
    const std::string head = std::string(1, writer) + ":" + std::to_string(n) + "\n";
    Bytes bytes(head.begin(), head.end());
    bytes.resize(kRecordSize, static_cast<std::uint8_t>('a' + (n * 7 + writer) % 26));
    return bytes;
}

struct Save {
    char writer;
    int n;
};

// Which save the bytes are, or nothing when they are no whole save.
std::optional<Save> whichSave(const Bytes& bytes) {
    if (bytes.size() < 3 || bytes[1] != ':') return std::nullopt;
    const char writer = static_cast<char>(bytes[0]);
    const int n = std::atoi(reinterpret_cast<const char*>(bytes.data()) + 2);
    if (bytes != saveOf(writer, n)) return std::nullopt;
    return Save{writer, n};
}

// What a writing process reports back through its pipe.
struct Report {
    int acknowledged = 0;  // saves writeAtomic said true for
    int last = 0;          // the number of the last of them
    int writable = -1;
};

constexpr int kSaves = 150;

// Forks a process that waits for `go` to close, then saves kSaves times as
// `writer`.
pid_t startWriter(const std::string& folder, char writer, const int (&go)[2], int report) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::close(go[1]);
    FolderStorage storage(folder);
    char ignored;
    (void)!::read(go[0], &ignored, 1);
    Report r;
    for (int n = 1; n <= kSaves; ++n)
        if (storage.writeAtomic(kFile, saveOf(writer, n))) ++r.acknowledged, r.last = n;
    r.writable = storage.writable() ? 1 : 0;
    (void)!::write(report, &r, sizeof r);
    ::_exit(0);
}

TEST(FolderStorageLock, TwoProcessesSavingAtOnceLeaveOneWriterAndNoTornOrLostSave) {
    DataFolder folder;
    ASSERT_FALSE(folder.path().empty());
    int go[2], reports[2][2];
    ASSERT_EQ(::pipe(go), 0);
    for (auto& pipe : reports) ASSERT_EQ(::pipe(pipe), 0);
    const pid_t writers[2] = {startWriter(folder.path(), 'A', go, reports[0][1]),
                              startWriter(folder.path(), 'B', go, reports[1][1])};
    ::close(go[1]);

    // Every read while they save finds no file yet or one whole save.
    FolderStorage reader(folder.path());
    int reads = 0, torn = 0;
    for (int running = 2; running > 0;) {
        running = 0;
        for (const pid_t pid : writers) running += ::waitpid(pid, nullptr, WNOHANG) == 0;
        if (const auto bytes = reader.read(kFile)) {
            ++reads;
            torn += !whichSave(*bytes);
        }
    }
    for (const pid_t pid : writers) ::waitpid(pid, nullptr, 0);
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";

    Report got[2];
    for (int i = 0; i < 2; ++i) ASSERT_EQ(::read(reports[i][0], &got[i], sizeof got[i]), ssize_t(sizeof got[i]));
    const int writer = got[0].acknowledged > 0 ? 0 : 1;
    const Report& w = got[writer];
    const Report& other = got[1 - writer];
    EXPECT_EQ(w.acknowledged, kSaves) << "the writer's saves all go through";
    EXPECT_EQ(w.writable, 1);
    EXPECT_EQ(other.acknowledged, 0) << "the other instance saves nothing";
    EXPECT_EQ(other.writable, 0) << "and knows it";

    // The last acknowledged save is the one on disk, whole.
    const auto final = reader.read(kFile);
    ASSERT_TRUE(final);
    const auto save = whichSave(*final);
    ASSERT_TRUE(save) << "the file is torn";
    EXPECT_EQ(save->writer, writer == 0 ? 'A' : 'B');
    EXPECT_EQ(save->n, w.last);
    for (const std::string& name : folder.names())
        EXPECT_TRUE(name == kFile || name == FolderStorage::kLockFileName) << "left behind: " << name;
}

int linesContaining(const Log& log, const std::string& fragment) {
    int count = 0;
    for (const std::string& line : log.lines()) count += line.find(fragment) != std::string::npos;
    return count;
}

// Two devices on one folder in one process behave as two processes would:
// flock holds per open file, not per process.
TEST(FolderStorageLock, ASecondInstanceSaysItMayNotWriteOnceAndChangesNothing) {
    DataFolder folder;
    DeviceOptions options;
    options.dataFolder = folder.path();
    auto first = std::make_unique<Device>(options);
    ASSERT_TRUE(first->storage().writable());
    ASSERT_TRUE(first->storage().writeAtomic(kFile, saveOf('A', 1)));

    Device second(options);
    EXPECT_FALSE(second.storage().writable());
    for (int n = 1; n <= 3; ++n) {
        EXPECT_FALSE(second.storage().writeAtomic(kFile, saveOf('B', n)));
        EXPECT_FALSE(second.storage().writeAtomic("other.save", saveOf('B', n)));
        EXPECT_FALSE(second.storage().remove(kFile));
    }
    EXPECT_EQ(linesContaining(second.log(), "in use by another instance"), 1) << "said once, not at every save";
    EXPECT_NE(second.storage().whyNotWritable().find("is in use by another instance of the game"), std::string::npos);
    const auto seen = second.storage().read(kFile);
    ASSERT_TRUE(seen) << "it still reads";
    EXPECT_EQ(*seen, saveOf('A', 1));
    EXPECT_FALSE(second.storage().exists("other.save"));

    // The refusal lasts the second one's life: taking the folder over once
    // the first is gone would write a record older than the first one's.
    first.reset();
    EXPECT_FALSE(second.storage().writeAtomic(kFile, saveOf('B', 9)));
    EXPECT_EQ(*second.storage().read(kFile), saveOf('A', 1));

    // An instance started after the first has gone writes.
    FolderStorage later(folder.path());
    EXPECT_TRUE(later.writable());
    EXPECT_TRUE(later.writeAtomic(kFile, saveOf('C', 1)));
}

// A folder that cannot hold the lock (read-only, not ours) is not held by
// anyone: it is reported as what it is. Root ignores permissions, so there
// the folder is a read-only mount, where the machine allows one.
TEST(FolderStorageLock, AReadOnlyFolderIsReportedAsReadOnlyNotInUse) {
    DataFolder folder;
    {
        FolderStorage setUp(folder.path());
        ASSERT_TRUE(setUp.writeAtomic(kFile, saveOf('A', 1)));
    }
    std::filesystem::remove(folder.path() + "/" + FolderStorage::kLockFileName);
    const std::string readOnly = folder.path() + "/ro";
    std::filesystem::create_directory(readOnly);
    bool mounted = false;
    if (::geteuid() == 0) {
        mounted = ::mount("tmpfs", readOnly.c_str(), "tmpfs", MS_RDONLY, "size=64k") == 0;
        if (!mounted) GTEST_SKIP() << "root ignores permissions and cannot mount a read-only folder here";
    } else {
        ASSERT_EQ(::chmod(readOnly.c_str(), 0500), 0);
    }
    Device device([&] {
        DeviceOptions options;
        options.dataFolder = readOnly;
        return options;
    }());
    EXPECT_FALSE(device.storage().writable());
    EXPECT_FALSE(device.storage().writeAtomic(kFile, saveOf('B', 1)));
    const std::string why = device.storage().whyNotWritable();
    EXPECT_NE(why.find("cannot be written"), std::string::npos) << why;
    EXPECT_EQ(why.find("in use"), std::string::npos) << why;
    EXPECT_EQ(linesContaining(device.log(), "in use"), 0);
    if (mounted) ::umount(readOnly.c_str());
    ::chmod(readOnly.c_str(), 0700);
}

TEST(FolderStorageLock, TheWriterClearsTemporariesThatInterruptedSavesLeft) {
    DataFolder folder;
    const std::vector<std::string> leftovers = {kFile + ".tmp-4242-7-00000000deadbeef", kFile + ".tmp", "prefs.txt.tmp-1-1-1"};
    const std::vector<std::string> kept = {kFile, "notes.tmpl", ".tmp"};
    {
        FolderStorage setUp(folder.path());
        for (const std::string& name : leftovers) ASSERT_TRUE(setUp.writeAtomic(name, saveOf('A', 1)));
        for (const std::string& name : kept) ASSERT_TRUE(setUp.writeAtomic(name, saveOf('A', 2)));
    }
    FolderStorage writer(folder.path());
    ASSERT_TRUE(writer.writable());
    for (const std::string& name : leftovers) EXPECT_FALSE(writer.exists(name)) << name;
    for (const std::string& name : kept) EXPECT_EQ(writer.read(name), saveOf('A', 2)) << name;
}

}  // namespace
}  // namespace parvanta
