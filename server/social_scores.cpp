// The leaderboard of SocialService, and the flush it shares with nicks: the
// coin balance each user reports, ranked. Reports are coalesced (the latest
// wins) and written together at most once per flush period; the index takes
// a score once the store holds it, so what a leaderboard answer shows
// survives a crash.
#include "social_service.h"

#include <boost/asio/dispatch.hpp>

#include "log.h"

namespace parvanta::server {

void SocialService::onReportScore(const SocialCaller& c, const wire::ReportScore& m, Clock::time_point now) {
    scoresWaiting_[c.userId] = m.score;
    scheduleFlush(now);
}

// A nick changed a hundred times a second costs the store one write a period.
void SocialService::scheduleFlush(Clock::time_point now) {
    if (flushScheduled_) return;
    flushScheduled_ = true;
    scoreFlusher_.expires_at(std::max(now, lastFlush_ + limits_.scoreFlush));
    scoreFlusher_.async_wait([this](boost::system::error_code ec) {
        if (!ec) flushWaiting();
    });
}

void SocialService::writeWaitingNicks() {
    if (nicksWaiting_.empty()) return;
    store_.saveNicks(std::vector<std::pair<std::string, std::string>>(nicksWaiting_.begin(), nicksWaiting_.end()));
    nicksWaiting_.clear();
}

void SocialService::flushWaiting() {
    flushScheduled_ = false;
    lastFlush_ = Clock::now();
    writeWaitingNicks();
    if (scoresWaiting_.empty()) return;
    std::vector<std::pair<std::string, std::int32_t>> scores(scoresWaiting_.begin(), scoresWaiting_.end());
    scoresWaiting_.clear();
    store_.saveScores(scores, [this, scores](bool committed) {
        onStrand([this, scores, committed] {
            if (!committed) {
                // Kept for the next flush, unless a newer report took its place.
                LogLine(LogLevel::Warn, "scores_not_stored").kv("scores", scores.size());
                for (const auto& [user, score] : scores) scoresWaiting_.try_emplace(user, score);
                return;
            }
            ranking_->set(scores);
        });
    });
}

void SocialService::onShowLeaderboard(const SocialCaller& c, const std::string& op, Clock::time_point now) {
    if (!leaderboardByConnection_.take(c.id, now))
        return fail(c, op, wire::kRateLimited, "the leaderboard was asked for too often; wait a few seconds");
    // A shared ranking answers from its own thread; the nicks are the strand's.
    ranking_->show(c.userId, wire::kLeaderboardSize, [this, c, op](std::optional<RankingView> view) {
        asio::dispatch(strand_, [this, c, op, view = std::move(view)] {
            if (!view) return fail(c, op, wire::kSocialUnavailable, "the leaderboard cannot be read now; try again later");
            wire::Leaderboard board;
            for (const RankedScore& entry : view->top)
                board.top.push_back(wire::LeaderboardEntry{entry.rank, nickOf(entry.userId), entry.score});
            board.ownRank = view->ownRank;
            board.ownScore = view->ownScore;
            answer(c, board);
        });
    });
}

}  // namespace parvanta::server
