// The application's private data folder. Files are written whole and
// atomically: a reader sees the old content or the new, never a torn mix,
// whatever happens to the process or the power in between.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace parvanta {

using Bytes = std::vector<std::uint8_t>;

class Storage {
public:
    virtual ~Storage() = default;

    // The folder path as the application sees it ("" for an in-memory store).
    virtual std::string folder() const = 0;
    virtual bool exists(const std::string& name) const = 0;
    // Nothing when the file is absent or cannot be read.
    virtual std::optional<Bytes> read(const std::string& name) const = 0;
    // Temporary file, flush to disk, rename over the old one. False on failure,
    // in which case the old content is untouched.
    virtual bool writeAtomic(const std::string& name, const Bytes& content) = 0;
    virtual bool remove(const std::string& name) = 0;
};

// Files in a folder of the real file system (created on first write).
class FolderStorage final : public Storage {
public:
    explicit FolderStorage(std::string folder);

    std::string folder() const override { return folder_; }
    bool exists(const std::string& name) const override;
    std::optional<Bytes> read(const std::string& name) const override;
    bool writeAtomic(const std::string& name, const Bytes& content) override;
    bool remove(const std::string& name) override;

private:
    std::string pathOf(const std::string& name) const;
    std::string folder_;
};

// Files in memory, for headless devices; writes can be made to fail so that
// tests can see what a full disk does.
class MemoryStorage final : public Storage {
public:
    std::string folder() const override { return ""; }
    bool exists(const std::string& name) const override;
    std::optional<Bytes> read(const std::string& name) const override;
    bool writeAtomic(const std::string& name, const Bytes& content) override;
    bool remove(const std::string& name) override;

    void failWrites(bool fail) { failWrites_ = fail; }
    int writeCount() const { return writeCount_; }

private:
    std::vector<std::pair<std::string, Bytes>> files_;
    bool failWrites_ = false;
    int writeCount_ = 0;
};

}  // namespace parvanta
