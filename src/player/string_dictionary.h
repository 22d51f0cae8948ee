// A dictionary of string keys to string values that keeps the order in which
// keys were first added, as the player record and its save file do. Lookups
// go through a hash index, so building one from a file of n entries takes
// time in proportion to n.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <unordered_map>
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
        const auto found = index_.find(key);
        return found == index_.end() ? nullptr : &entries_[found->second].second;
    }
    bool contains(const std::string& key) const { return index_.count(key) != 0; }
    // An existing key keeps its place and takes the new value; a new key goes last.
    void set(const std::string& key, std::string value) {
        const auto [found, added] = index_.try_emplace(key, entries_.size());
        if (added) entries_.emplace_back(key, std::move(value));
        else entries_[found->second].second = std::move(value);
    }
    // Rare (the game never removes a key), so it may renumber the index.
    bool erase(const std::string& key) {
        const auto found = index_.find(key);
        if (found == index_.end()) return false;
        const std::size_t at = found->second;
        index_.erase(found);
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
        for (auto& [name, position] : index_)
            if (position > at) --position;
        return true;
    }
    void reserve(std::size_t count) {
        entries_.reserve(count);
        index_.reserve(count);
    }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    // Same entries in the same order (the index follows from them).
    bool operator==(const StringDictionary& other) const { return entries_ == other.entries_; }

private:
    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t> index_;  // key -> position in entries_
};

}  // namespace parvanta
