// The rooms a random join may land in, indexed by what joins ask for, so a
// join finds its room without looking at every room the server holds.
//
// Each candidate sits in one ordered bucket per property it has (and one for
// none), keyed by its player count and by "any count": a join looks only in
// the smallest bucket of the properties it expects, oldest room first.
// Single-threaded: it lives on the matchmaker's strand.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "room_types.h"

namespace parvanta::server {

class RandomJoinIndex {
public:
    // Lists the room as it stands now, or moves it where it now belongs.
    void list(const RandomJoinCandidate& room);
    void unlist(const std::string& room);

    // The oldest room that holds every expected property, has the asked
    // player count (0: any) and a free seat, and is not in `skip`. One of
    // its seats is held for the caller until its strand lists it again.
    std::optional<RandomJoinCandidate> take(const PropertyTable& expected, int maxPlayers,
                                            const std::vector<std::string>& skip);

    std::size_t size() const { return rooms_.size(); }

private:
    using Bucket = std::set<std::pair<std::uint64_t, std::string>>;  // (created, room)

    static std::vector<std::string> bucketKeys(const RandomJoinCandidate& room);
    static std::string bucketKey(int maxPlayers, const std::string* key, const PropertyValue* value);
    void unbucket(const RandomJoinCandidate& room);

    std::unordered_map<std::string, RandomJoinCandidate> rooms_;
    std::map<std::string, Bucket> buckets_;
};

}  // namespace parvanta::server
