/*
 * Keeps each user's score twice, in a map by user and in an ordered index, and set changes both
 * together so they agree. scoreOf reads the map, top walks the index, and rankOf needs both.
 */
#include "social_ranking.h"

namespace parvanta::server {

void ScoreRanking::set(const std::string& userId, std::int32_t score) {
    auto [it, fresh] = scores_.try_emplace(userId, score);
    if (!fresh) {
        if (it->second == score) return;
        // The old key holds the old score, so it must go before that score is overwritten.
        index_.erase(keyOf(userId, it->second));
        it->second = score;
    }
    index_.insert(keyOf(userId, score));
}

std::optional<std::int32_t> ScoreRanking::scoreOf(const std::string& userId) const {
    const auto it = scores_.find(userId);
    if (it == scores_.end()) return std::nullopt;
    return it->second;
}

// The empty id sorts before every real one, so this counts the higher scores only.
int ScoreRanking::rankOf(const std::string& userId) const {
    const auto score = scoreOf(userId);
    if (!score) return 0;
    return static_cast<int>(index_.order_of_key(keyOf(std::string(), *score))) + 1;
}

std::vector<RankedScore> ScoreRanking::top(std::size_t count) const {
    std::vector<RankedScore> best;
    int position = 0;
    for (auto it = index_.begin(); it != index_.end() && best.size() < count; ++it) {
        ++position;
        const auto score = static_cast<std::int32_t>(-it->first);
        // Scores 90, 70, 70, 50 get ranks 1, 2, 2, 4.
        const int rank = !best.empty() && best.back().score == score ? best.back().rank : position;
        best.push_back(RankedScore{rank, it->second, score});
    }
    return best;
}

}  // namespace parvanta::server
