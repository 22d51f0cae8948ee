// What the leaderboard window shows of the service's answer: one row per
// ranked player (rank, nick name, coins in the grouped format) and the
// player's own standing. Nick names are carried as they came: the window
// writes them as text, never as markup.
#pragma once

#include <string>
#include <vector>

#include "wire/social_messages.h"

namespace parvanta {

struct LeaderboardRow {
    std::string rank;
    std::string nickName;
    std::string coins;

    bool operator==(const LeaderboardRow&) const = default;
};

inline constexpr const char* kNotRankedText = "Not ranked yet";

// At most wire::kLeaderboardSize rows, in the service's order; an entry with
// no rank (below 1) is dropped: the service ranks from 1.
std::vector<LeaderboardRow> leaderboardRows(const wire::Leaderboard& board);
// "Your rank: 3 \u00b7 4 000 coins", or kNotRankedText.
std::string ownStandingText(const wire::Leaderboard& board);
// Why a leaderboard request was refused, in the player's words.
std::string leaderboardFailureText(const wire::SocialFailed& failure);

}  // namespace parvanta
