// The application's private data folder. Files are written whole and
// atomically: a reader sees the old content or the new, never a torn mix,
// whatever happens to the process or the power in between. One instance of
// the game writes a folder at a time: a second one on the same folder (a
// second window, a second browser tab) reads it but may not write it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace parvanta {

using Bytes = std::vector<std::uint8_t>;

// What a bounded read found.
struct FileContent {
    enum class Status { Read, Absent, TooLarge, Failed };
    Status status = Status::Absent;
    Bytes bytes;             // the whole file, when Read
    std::uint64_t size = 0;  // the file's size in bytes, when Read or TooLarge
};

class Storage {
public:
    virtual ~Storage() = default;

    // The folder path as the application sees it ("" for an in-memory store).
    virtual std::string folder() const = 0;
    virtual bool exists(const std::string& name) const = 0;
    // The file whole when it holds at most maxBytes. Its size is looked at
    // first: a larger file is TooLarge without a byte of it read, so a huge
    // or hostile file costs neither the time nor the memory to read it.
    virtual FileContent readAtMost(const std::string& name, std::uint64_t maxBytes) const = 0;
    // Nothing when the file is absent or cannot be read; no bound, for files
    // whose size the caller knows (tests, tools reading what they wrote).
    std::optional<Bytes> read(const std::string& name) const;
    // Temporary file, flush to disk, rename over the old one. False on failure,
    // in which case the old content is untouched.
    virtual bool writeAtomic(const std::string& name, const Bytes& content) = 0;
    // Gives the file `from` the name `to` (replacing a file of that name)
    // without reading or copying it. False on failure, nothing changed.
    virtual bool rename(const std::string& from, const std::string& to) = 0;
    virtual bool remove(const std::string& name) = 0;
    // False when this instance may not write the folder (another instance of
    // the game holds it, or it cannot be written at all): every write,
    // rename and remove then returns false and the files stay as they are.
    virtual bool writable() const { return true; }
    // Why writable() is false, in one line ("" while it is true).
    virtual std::string whyNotWritable() const { return writable() ? "" : "the data folder cannot be written"; }
};

// Files in a folder of the real file system (created on first write). The
// first write, remove or writable() takes an advisory lock (flock on
// kLockFileName in the folder) and holds it until the storage goes; when
// another process holds it, that is logged once and nothing is written.
// Reading takes no lock, so a reader-only use (a fixture, a tool's show)
// leaves the folder as it found it.
class FolderStorage final : public Storage {
public:
    explicit FolderStorage(std::string folder);
    ~FolderStorage() override;
    FolderStorage(const FolderStorage&) = delete;
    FolderStorage& operator=(const FolderStorage&) = delete;

    static constexpr const char* kLockFileName = "writer.lock";

    std::string folder() const override { return folder_; }
    bool exists(const std::string& name) const override;
    FileContent readAtMost(const std::string& name, std::uint64_t maxBytes) const override;
    bool writeAtomic(const std::string& name, const Bytes& content) override;
    bool rename(const std::string& from, const std::string& to) override;
    bool remove(const std::string& name) override;
    bool writable() const override { return takeLock(); }
    std::string whyNotWritable() const override;

private:
    enum class Lock { NotTaken, Held, HeldElsewhere };

    std::string pathOf(const std::string& name) const;
    std::string temporaryNameFor(const std::string& target);
    // True when this storage holds the folder. A folder that cannot be made
    // or opened yet is tried again at the next call; one held by another
    // process stays refused.
    bool takeLock() const;
    bool ensureFolder() const;
    void removeLeftoverTemporaries() const;
    void syncFolder() const;

    std::string folder_;
    mutable Lock lock_ = Lock::NotTaken;
    mutable int lockFd_ = -1;
    // Why the folder could not be made or its lock opened, at the last try.
    mutable std::string lockProblem_;
    std::uint64_t temporaries_ = 0;
    std::uint64_t temporaryToken_ = 0;
};

// Files in memory, for headless devices; writes can be made to fail so that
// tests can see what a full disk does (renames and removes still work, as
// they do on a full disk).
class MemoryStorage final : public Storage {
public:
    std::string folder() const override { return ""; }
    bool exists(const std::string& name) const override;
    FileContent readAtMost(const std::string& name, std::uint64_t maxBytes) const override;
    bool writeAtomic(const std::string& name, const Bytes& content) override;
    bool rename(const std::string& from, const std::string& to) override;
    bool remove(const std::string& name) override;

    void failWrites(bool fail) { failWrites_ = fail; }
    int writeCount() const { return writeCount_; }

private:
    std::vector<std::pair<std::string, Bytes>> files_;
    bool failWrites_ = false;
    int writeCount_ = 0;
};

}  // namespace parvanta
