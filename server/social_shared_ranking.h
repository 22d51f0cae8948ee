// Where the leaderboard's order is kept: in this process's memory
// (LocalRanking, rebuilt from the store at start) or, with several
// processes, in one place they all read and write, so every process shows
// the same board. Scores go in once the store has committed them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "social_ranking.h"

namespace parvanta::server {

struct RankingView {
    std::vector<RankedScore> top;  // best first
    int ownRank = 0;               // 0: no score
    std::int32_t ownScore = 0;
};

class SharedRanking {
public:
    using Scores = std::vector<std::pair<std::string, std::int32_t>>;
    // Nothing when the ranking cannot be read now.
    using Answer = std::function<void(std::optional<RankingView>)>;

    virtual ~SharedRanking() = default;
    virtual void set(const Scores& scores) = 0;
    // The best `count` and `userId`'s own; `answer` may be called at once.
    virtual void show(const std::string& userId, std::size_t count, Answer answer) = 0;
};

class LocalRanking final : public SharedRanking {
public:
    void set(const Scores& scores) override {
        for (const auto& [user, score] : scores) ranking_.set(user, score);
    }
    void show(const std::string& userId, std::size_t count, Answer answer) override {
        answer(RankingView{ranking_.top(count), ranking_.rankOf(userId), ranking_.scoreOf(userId).value_or(0)});
    }
    std::size_t size() const { return ranking_.size(); }

private:
    ScoreRanking ranking_;
};

}  // namespace parvanta::server
