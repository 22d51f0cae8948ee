/*
 * Turns the service's leaderboard answers into display strings for the window. These functions
 * keep no state and touch no elements, so their results depend on the message passed in.
 */
#include "ui/leaderboard_rows.h"

#include <algorithm>

#include "player/amount_format.h"
#include "wire/realtime_codec.h"

namespace parvanta {

std::vector<LeaderboardRow> leaderboardRows(const wire::Leaderboard& board) {
    std::vector<LeaderboardRow> rows;
    // The limit counts entries before unranked ones are dropped, so a dropped entry is not
    // replaced by one from beyond the limit. Ranks 1, 0, 2 give two rows, 1 and 2.
    const std::size_t shown = std::min(board.top.size(), wire::kLeaderboardSize);
    rows.reserve(shown);
    for (std::size_t i = 0; i < shown; ++i) {
        const wire::LeaderboardEntry& entry = board.top[i];
        if (entry.rank < 1) continue;
        rows.push_back({std::to_string(entry.rank), entry.nickName, formatBalanceLabel(entry.score)});
    }
    return rows;
}

std::string ownStandingText(const wire::Leaderboard& board) {
    if (board.ownRank < 1) return kNotRankedText;
    return "Your rank: " + std::to_string(board.ownRank) + " \u00b7 " + formatBalanceLabel(board.ownScore) + " coins";
}

std::string leaderboardFailureText(const wire::SocialFailed& failure) {
    switch (failure.code) {
        case wire::kRateLimited: return "The leaderboard was asked for too often: try again in a moment.";
        case wire::kSocialUnavailable:
            return "The leaderboard is not available to this player just now: the server could not confirm who you are.";
        default: break;
    }
    // An empty message would leave nothing after the colon, so a general reason takes its place.
    const std::string why = failure.message.empty() ? "the server refused it" : failure.message;
    return "The leaderboard could not be loaded: " + why + ".";
}

}  // namespace parvanta
