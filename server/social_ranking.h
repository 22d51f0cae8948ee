// The leaderboard's order: every user's latest stored score in one ordered
// index that also counts, so a rank (one more than the users with a
// strictly higher score: equal scores share a rank) costs a logarithm, not
// a walk. Rebuilt from the store at start.
#pragma once

#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace parvanta::server {

struct RankedScore {
    int rank = 0;
    std::string userId;
    std::int32_t score = 0;
};

class ScoreRanking {
public:
    void set(const std::string& userId, std::int32_t score);
    std::optional<std::int32_t> scoreOf(const std::string& userId) const;
    // 0 for a user with no score.
    int rankOf(const std::string& userId) const;
    // The best `count`, best first; among equal scores, by user id.
    std::vector<RankedScore> top(std::size_t count) const;
    std::size_t size() const { return scores_.size(); }

private:
    // Ordered by score from the highest, then by id.
    using Key = std::pair<std::int64_t, std::string>;
    using Index = __gnu_pbds::tree<Key, __gnu_pbds::null_type, std::less<Key>, __gnu_pbds::rb_tree_tag,
                                   __gnu_pbds::tree_order_statistics_node_update>;
    static Key keyOf(const std::string& userId, std::int32_t score) { return {-std::int64_t{score}, userId}; }

    Index index_;
    std::unordered_map<std::string, std::int32_t> scores_;
};

}  // namespace parvanta::server
