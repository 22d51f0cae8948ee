// The shared directory's names in Redis, and the scripts that change an
// entry only when it is this process's (Redis runs a script whole, so no
// other process's write falls between its read and its write).
//
//   parvanta:process:ID     the process's public address; expires unless renewed
//   parvanta:held:ID        the rooms it holds, so a restart with the same id can remove them
//   parvanta:room:NAME      "ID ADDRESS" of the process holding that room
//   parvanta:open:N / :any  rooms open to random joins, N players (any: all), by age
//   parvanta:open-room:NAME "ID ADDRESS", its free seats and properties (directory_candidate.h)
#pragma once

#include <string>
#include <string_view>

namespace parvanta::server::directoryKeys {

inline std::string process(std::string_view id) { return "parvanta:process:" + std::string(id); }
inline std::string held(std::string_view id) { return "parvanta:held:" + std::string(id); }
inline std::string room(std::string_view name) { return "parvanta:room:" + std::string(name); }
inline std::string openBucket(int maxPlayers) {
    return maxPlayers > 0 ? "parvanta:open:" + std::to_string(maxPlayers) : "parvanta:open:any";
}
inline std::string openRoom(std::string_view name) { return "parvanta:open-room:" + std::string(name); }

// KEYS[1] the entry, ARGV[1] this process's value, ARGV[2] its lifetime in ms.
// Sets a free entry or renews one of ours; answers "" then, else the holder's value.
inline constexpr const char* kClaimScript =
    "local v = redis.call('GET', KEYS[1]) "
    "if v == false then redis.call('SET', KEYS[1], ARGV[1], 'PX', ARGV[2]) return '' end "
    "if v == ARGV[1] then redis.call('PEXPIRE', KEYS[1], ARGV[2]) return '' end "
    "return v";

// KEYS[1] a room's entry, KEYS[2] its open-room entry, ARGV[1] "ID ":
// removes both when the room's names this process (whatever address a
// previous run gave).
inline constexpr const char* kReleaseScript =
    "local v = redis.call('GET', KEYS[1]) "
    "if v and string.sub(v, 1, #ARGV[1]) == ARGV[1] then return redis.call('DEL', KEYS[1], KEYS[2]) end "
    "return 0";

}  // namespace parvanta::server::directoryKeys
