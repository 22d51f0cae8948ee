// A dictionary of string keys to string values that keeps the order in which
// keys were first added, as the player record and its save file do.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace parvanta {

class StringDictionary {
public:
    using Entry = std::pair<std::string, std::string>;

    StringDictionary() = default;
    StringDictionary(std::initializer_list<Entry> entries) {
        for (const auto& [key, value] : entries) set(key, value);
    }

    const std::string* get(const std::string& key) const {
        for (const auto& entry : entries_)
            if (entry.first == key) return &entry.second;
        return nullptr;
    }
    bool contains(const std::string& key) const { return get(key) != nullptr; }
    // An existing key keeps its place and takes the new value; a new key goes last.
    void set(const std::string& key, std::string value) {
        for (auto& entry : entries_)
            if (entry.first == key) {
                entry.second = std::move(value);
                return;
            }
        entries_.emplace_back(key, std::move(value));
    }
    bool erase(const std::string& key) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->first == key) {
                entries_.erase(it);
                return true;
            }
        return false;
    }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    bool operator==(const StringDictionary&) const = default;

private:
    std::vector<Entry> entries_;
};

}  // namespace parvanta
