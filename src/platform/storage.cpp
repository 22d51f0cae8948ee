#include "platform/storage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/log.h"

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

}  // namespace

FolderStorage::FolderStorage(std::string folder) : folder_(std::move(folder)) {}

std::string FolderStorage::pathOf(const std::string& name) const { return folder_ + "/" + name; }

bool FolderStorage::exists(const std::string& name) const {
    struct stat info {};
    return ::stat(pathOf(name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<Bytes> FolderStorage::read(const std::string& name) const {
    std::FILE* file = std::fopen(pathOf(name).c_str(), "rb");
    if (!file) return std::nullopt;
    Bytes content;
    std::uint8_t chunk[4096];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) content.insert(content.end(), chunk, chunk + got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        logError("Reading " + name + " failed");
        return std::nullopt;
    }
    return content;
}

bool FolderStorage::writeAtomic(const std::string& name, const Bytes& content) {
    if (!makeFolder(folder_)) {
        logError("Cannot create the data folder " + folder_ + ": " + std::strerror(errno));
        return false;
    }
    const std::string target = pathOf(name);
    const std::string temporary = target + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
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
    // Make the rename itself durable.
    const int dirFd = ::open(folder_.c_str(), O_RDONLY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool FolderStorage::remove(const std::string& name) { return ::unlink(pathOf(name).c_str()) == 0; }

bool MemoryStorage::exists(const std::string& name) const { return read(name).has_value(); }

std::optional<Bytes> MemoryStorage::read(const std::string& name) const {
    for (const auto& [fileName, content] : files_)
        if (fileName == name) return content;
    return std::nullopt;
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
