#include "platform/storage.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef __EMSCRIPTEN__
#include <sys/file.h>
#endif

#include "platform/log.h"
#include "platform/random.h"

namespace parvanta {
namespace {

bool makeFolder(const std::string& path) {
    if (path.empty()) return true;
    std::string partial;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            if (!partial.empty() && ::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
        }
        if (i < path.size()) partial.push_back(path[i]);
    }
    return true;
}

constexpr const char* kTemporaryMark = ".tmp";

// A temporary of writeAtomic's ("NAME.tmp-PID-N-TOKEN"), or of the writers
// before temporaries had unique names ("NAME.tmp").
bool isTemporaryName(const std::string& name) {
    const std::size_t at = name.rfind(kTemporaryMark);
    if (at == std::string::npos || at == 0) return false;
    const std::size_t end = at + std::strlen(kTemporaryMark);
    return end == name.size() || name[end] == '-';
}

}  // namespace

std::optional<Bytes> Storage::read(const std::string& name) const {
    FileContent content = readAtMost(name, UINT64_MAX);
    if (content.status != FileContent::Status::Read) return std::nullopt;
    return std::move(content.bytes);
}

FolderStorage::FolderStorage(std::string folder) : folder_(std::move(folder)) {}

FolderStorage::~FolderStorage() {
    if (lockFd_ >= 0) ::close(lockFd_);  // releases the lock
}

std::string FolderStorage::pathOf(const std::string& name) const { return folder_ + "/" + name; }

// Unique to this write among every process on the folder: the pid tells
// processes apart, the counter this storage's writes, and the token two
// storages of one process (or a pid reused after a crash).
std::string FolderStorage::temporaryNameFor(const std::string& target) {
    if (temporaryToken_ == 0) temporaryToken_ = systemEntropySeed() | 1;
    char suffix[80];
    std::snprintf(suffix, sizeof suffix, "%s-%ld-%llu-%016llx", kTemporaryMark, static_cast<long>(::getpid()),
                  static_cast<unsigned long long>(++temporaries_), static_cast<unsigned long long>(temporaryToken_));
    return target + suffix;
}

bool FolderStorage::ensureFolder() const {
    if (makeFolder(folder_)) return true;
    lockProblem_ = "the data folder " + folder_ + " cannot be created (" + std::strerror(errno) + ")";
    logError("storage: " + lockProblem_);
    return false;
}

std::string FolderStorage::whyNotWritable() const {
    if (takeLock()) return "";
    if (lock_ == Lock::HeldElsewhere) return "the data folder " + folder_ + " is in use by another instance of the game";
    return lockProblem_;
}

bool FolderStorage::takeLock() const {
    if (lock_ != Lock::NotTaken) return lock_ == Lock::Held;
    if (!ensureFolder()) return false;
#ifdef __EMSCRIPTEN__
    // No flock here: in a browser BrowserStorage and the page's Web Lock
    // decide who writes; a FolderStorage only serves one program under node.
    lock_ = Lock::Held;
    return true;
#else
    const std::string path = pathOf(kLockFileName);
    // Close-on-exec: a child process (a server a test starts) must not
    // inherit the lock and keep it past this storage. Read-only: flock needs
    // no write access, and a file held open for writing would stop the
    // folder's file system from being remounted read-only under the game.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        // A folder that cannot hold the lock cannot hold a save either: say
        // what it is (read-only, not ours), not that someone else writes it.
        const bool readOnly = errno == EROFS || errno == EACCES || errno == EPERM;
        lockProblem_ = "the data folder " + folder_ + (readOnly ? " cannot be written (" : " cannot be locked (") +
                       std::strerror(errno) + ")";
        logError("storage: " + lockProblem_ + "; nothing is saved there");
        return false;
    }
    int rc = 0;
    do rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0 && errno == EWOULDBLOCK) {
        ::close(fd);
        lock_ = Lock::HeldElsewhere;
        logWarning("storage: the data folder " + folder_ +
                   " is in use by another instance of the game; nothing is saved here while it runs");
        return false;
    }
    if (rc != 0) {
        // A file system without locks: saving unguarded beats never saving.
        logWarning("storage: the data folder " + folder_ + " cannot be locked (" + std::strerror(errno) +
                   "); saving without a guard against a second instance");
    }
    lockFd_ = fd;
    lock_ = Lock::Held;
    removeLeftoverTemporaries();
    return true;
#endif
}

// Holding the lock, no other writer is at work: a temporary in the folder is
// what a writer killed mid-save left, and would pile up crash after crash.
void FolderStorage::removeLeftoverTemporaries() const {
    DIR* dir = ::opendir(folder_.c_str());
    if (!dir) return;
    std::vector<std::string> leftovers;
    while (const dirent* entry = ::readdir(dir))
        if (isTemporaryName(entry->d_name)) leftovers.emplace_back(entry->d_name);
    ::closedir(dir);
    for (const std::string& name : leftovers)
        if (::unlink(pathOf(name).c_str()) == 0) logInfo("storage: removed " + name + ", left by an interrupted save");
}

bool FolderStorage::exists(const std::string& name) const {
    struct stat info {};
    return ::stat(pathOf(name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

FileContent FolderStorage::readAtMost(const std::string& name, std::uint64_t maxBytes) const {
    FileContent content;
    const int fd = ::open(pathOf(name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) {
            content.status = FileContent::Status::Failed;
            logError("Reading " + name + " failed: " + std::strerror(errno));
        }
        return content;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        content.status = FileContent::Status::Failed;
        logError("Reading " + name + " failed: not a regular file");
        return content;
    }
    content.size = static_cast<std::uint64_t>(info.st_size);
    if (content.size > maxBytes) {
        ::close(fd);
        content.status = FileContent::Status::TooLarge;
        return content;
    }
    // The size was taken before reading: a file that grows meanwhile is read
    // no further than the bound (one byte past it says it grew beyond).
    const std::uint64_t limit = maxBytes == UINT64_MAX ? maxBytes : maxBytes + 1;
    content.bytes.reserve(static_cast<std::size_t>(content.size));
    std::uint8_t chunk[65536];
    bool failed = false;
    while (content.bytes.size() < limit) {
        const std::uint64_t room = limit - content.bytes.size();
        const ssize_t got = ::read(fd, chunk, static_cast<std::size_t>(std::min<std::uint64_t>(sizeof chunk, room)));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) failed = true;
        if (got <= 0) break;
        content.bytes.insert(content.bytes.end(), chunk, chunk + got);
    }
    ::close(fd);
    if (failed) {
        logError("Reading " + name + " failed: " + std::strerror(errno));
        return FileContent{FileContent::Status::Failed, {}, content.size};
    }
    content.size = content.bytes.size();
    content.status = content.size > maxBytes ? FileContent::Status::TooLarge : FileContent::Status::Read;
    if (content.status == FileContent::Status::TooLarge) content.bytes.clear();
    return content;
}

bool FolderStorage::writeAtomic(const std::string& name, const Bytes& content) {
    // The folder again: it may have gone since the lock was taken.
    if (!takeLock() || !ensureFolder()) return false;
    const std::string target = pathOf(name);
    const std::string temporary = temporaryNameFor(target);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        logError("Cannot write " + temporary + ": " + std::strerror(errno));
        return false;
    }
    std::size_t written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    const bool ok = written == content.size() && ::fsync(fd) == 0;
    const int savedErrno = errno;
    ::close(fd);
    if (!ok || ::rename(temporary.c_str(), target.c_str()) != 0) {
        logError("Writing " + target + " failed: " + std::strerror(ok ? errno : savedErrno));
        ::unlink(temporary.c_str());
        return false;
    }
    syncFolder();
    return true;
}

// Makes a rename in the folder durable.
void FolderStorage::syncFolder() const {
    const int dirFd = ::open(folder_.c_str(), O_RDONLY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

bool FolderStorage::rename(const std::string& from, const std::string& to) {
    if (!takeLock()) return false;
    if (::rename(pathOf(from).c_str(), pathOf(to).c_str()) != 0) {
        logError("Renaming " + from + " to " + to + " failed: " + std::strerror(errno));
        return false;
    }
    syncFolder();
    return true;
}

bool FolderStorage::remove(const std::string& name) { return takeLock() && ::unlink(pathOf(name).c_str()) == 0; }

bool MemoryStorage::exists(const std::string& name) const {
    for (const auto& entry : files_)
        if (entry.first == name) return true;
    return false;
}

FileContent MemoryStorage::readAtMost(const std::string& name, std::uint64_t maxBytes) const {
    for (const auto& [fileName, content] : files_) {
        if (fileName != name) continue;
        if (content.size() > maxBytes) return FileContent{FileContent::Status::TooLarge, {}, content.size()};
        return FileContent{FileContent::Status::Read, content, content.size()};
    }
    return FileContent{};
}

bool MemoryStorage::rename(const std::string& from, const std::string& to) {
    const auto source = std::find_if(files_.begin(), files_.end(), [&](const auto& entry) { return entry.first == from; });
    if (source == files_.end()) return false;
    Bytes content = std::move(source->second);
    files_.erase(source);
    remove(to);
    files_.emplace_back(to, std::move(content));
    return true;
}

bool MemoryStorage::writeAtomic(const std::string& name, const Bytes& content) {
    if (failWrites_) {
        logError("Writing " + name + " failed: no space left on device");
        return false;
    }
    ++writeCount_;
    for (auto& [fileName, stored] : files_) {
        if (fileName == name) {
            stored = content;
            return true;
        }
    }
    files_.emplace_back(name, content);
    return true;
}

bool MemoryStorage::remove(const std::string& name) {
    for (auto it = files_.begin(); it != files_.end(); ++it) {
        if (it->first == name) {
            files_.erase(it);
            return true;
        }
    }
    return false;
}

}  // namespace parvanta
