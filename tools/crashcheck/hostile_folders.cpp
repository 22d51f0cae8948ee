/*
 * Checks how saving behaves when the data folder stops taking writes, once on a full disk and once
 * in a read-only folder. Each run hands hostileCourse one action that spoils the folder and one
 * that mends it. The course saves step 1, expects steps 2 to 4 to be refused, reads step 1 back
 * through a second device, then mends the folder and saves step 5. A run returns 1 on failure, and
 * 0 on success or when the machine cannot set up the condition.
 */
#include "hostile_folders.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "crash_record.h"

namespace parvanta::crashcheck {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

// Maps each regular file's name to its whole content, so comparing two maps reveals an added, lost
// or altered file alike. Subfolders are left out, and a missing folder throws.
Files filesIn(const std::string& folder) {
    Files files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

int failed(const char* check, const std::string& detail) {
    std::printf("crashcheck: %s: FAILED: %s\n", check, detail.c_str());
    return 1;
}

// The common course: a record saved at step 1, the folder turned hostile by
// `spoil`, three changes while it is, then `mend` and one more change.
int hostileCourse(const char* check, const std::string& folder, const std::function<bool()>& spoil,
                  const std::function<void()>& mend) {
    Device device(folderDevice(folder));
    Device::Scope scope(device);
    MyPlayerData data;
    startRecord(data);
    if (!data.updateUserData(stepChanges(1))) return failed(check, "the first save failed on a healthy folder");
    if (!spoil()) return failed(check, "the folder could not be made hostile");
    const Files before = filesIn(folder);
    int refused = 0;
    for (long long step = 2; step <= 4; ++step) {
        // Cleared at every step, so the word "failed" must come from this save and not from an
        // earlier one.
        device.log().clear();
        if (!data.updateUserData(stepChanges(step))) ++refused;
        if (!device.log().contains("failed")) return failed(check, "a failed save left no log line");
        device.tick(1.0 / 60.0);  // the game goes on
    }
    if (refused != 3) return failed(check, std::to_string(3 - refused) + " saves reported success");
    // Refused changes stay in memory: Coins is "4" here while the file still holds step 1.
    if (*data.localData()->get("Coins") != "4") return failed(check, "the record in memory lost the changes");
    if (filesIn(folder) != before) return failed(check, "a file in the folder was changed or lost");
    {
        Device next(folderDevice(folder));
        Device::Scope nextScope(next);
        const ReadBack read = readRecord();
        // An unset step also differs from 1, so an unreadable or mixed record fails here and its
        // problem is printed.
        if (read.step != 1) return failed(check, "the next start read " + (read.step ? std::to_string(*read.step) : read.problem));
    }
    mend();
    if (!data.updateUserData(stepChanges(5))) return failed(check, "the first change after the folder mended was not saved");
    Device next(folderDevice(folder));
    Device::Scope nextScope(next);
    if (readRecord().step != 5) return failed(check, "the save after mending does not read back");
    std::printf("crashcheck: %s: 3 saves refused with a log line, every file kept, the next start read the last saved record\n", check);
    return 0;
}

bool mountTmpfs(const std::string& where, const char* options) {
    fs::create_directories(where);
    return ::mount("tmpfs", where.c_str(), "tmpfs", 0, options) == 0;
}

}  // namespace

int runFullDisk(const std::string& scratch) {
    const std::string disk = scratch + "/full-disk";
    if (::geteuid() != 0 || !mountTmpfs(disk, "size=256k")) {
        std::printf("crashcheck: full disk: skipped: a tiny tmpfs needs root and mount (%s)\n",
                    ::geteuid() != 0 ? "not root" : std::strerror(errno));
        return 0;
    }
    const std::string folder = disk + "/data";
    // Kept beside the data folder, not in it, so filling the disk does not show up when the
    // folder's files are compared.
    const std::string filler = disk + "/filler";
    const int result = hostileCourse(
        "full disk", folder,
        [&] {
            std::FILE* file = std::fopen(filler.c_str(), "wb");
            if (!file) return false;
            const std::string block(4096, 'x');
            // Flushing after each block brings a full disk to light at once instead of leaving
            // data in the stdio buffer. With 256k in all, at most 64 blocks of 4096 bytes fit.
            while (std::fwrite(block.data(), 1, block.size(), file) == block.size() && std::fflush(file) == 0) {}
            std::fclose(file);
            return true;
        },
        [&] { fs::remove(filler); });
    ::umount(disk.c_str());
    return result;
}

int runReadOnly(const std::string& scratch) {
    const std::string disk = scratch + "/read-only";
    // Mode bits do not hold root back, so root gets a small tmpfs that can be remounted read-only;
    // other users take the chmod path below.
    if (::geteuid() == 0) {
        if (!mountTmpfs(disk, "size=256k")) {
            std::printf("crashcheck: read-only folder: skipped: root ignores permissions and mount failed (%s)\n",
                        std::strerror(errno));
            return 0;
        }
        // A remount changes the flags of the mounted file system and keeps its files, so step 1
        // survives both turns. Flags of 0 make it writable again.
        const auto remount = [&](unsigned long flags) {
            return ::mount("tmpfs", disk.c_str(), "tmpfs", MS_REMOUNT | flags, "size=256k") == 0;
        };
        const int result = hostileCourse("read-only folder", disk + "/data", [&] { return remount(MS_RDONLY); },
                                         [&] { remount(0); });
        ::umount(disk.c_str());
        return result;
    }
    const std::string folder = disk + "/data";
    // Mode 0500 lets the owner list and read the folder but not create, rename or remove entries,
    // so filesIn and readRecord still work while saves are refused. The chmod runs after step 1 is
    // saved, when the folder exists.
    return hostileCourse("read-only folder", folder, [&] { return ::chmod(folder.c_str(), 0500) == 0; },
                         [&] { ::chmod(folder.c_str(), 0700); });
}

}  // namespace parvanta::crashcheck
