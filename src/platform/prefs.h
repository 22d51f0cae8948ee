// Key-value preferences (integers and texts), one file in the data folder.
// Every change is written through at once: settings are few and small, and a
// device that dies right after a change must not forget it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "platform/storage.h"

namespace parvanta {

class Prefs {
public:
    explicit Prefs(Storage& storage, std::string fileName = "prefs.txt");

    // A preferences file is a few hundred bytes; a larger one than this is
    // not the game's and is not read.
    static constexpr std::uint64_t kMaxFileBytes = 64 * 1024;

    int getInt(const std::string& key, int fallback = 0) const;
    std::string getString(const std::string& key, const std::string& fallback = "") const;
    bool hasKey(const std::string& key) const;

    void setInt(const std::string& key, int value);
    void setString(const std::string& key, const std::string& value);
    void deleteKey(const std::string& key);
    void deleteAll();
    // Explicit flush, as callers of a preferences store expect to have; every
    // change above is already on disk.
    void save() { persist(); }

private:
    void load();
    void persist();

    Storage& storage_;
    std::string fileName_;
    std::map<std::string, std::variant<int, std::string>> values_;
};

}  // namespace parvanta
