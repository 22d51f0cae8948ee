// The menu's leaderboard window, a modal dialog. Each time it opens it asks
// the social services for the board (so it is fresh on every open), says
// it is loading, then lists the top players and the player's own standing.
// Without a ready connection, or when the service refuses or stays silent,
// it says so plainly instead of waiting for ever.
#pragma once

#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/element.h"
#include "platform/realtime.h"
#include "ui/leaderboard_rows.h"

namespace parvanta {

class LeaderboardWindow : public Behaviour, public RealtimeCallbacks {
public:
    static constexpr const char* kLoadingText = "Loading\u2026";
    static constexpr const char* kNoServerText =
        "The leaderboard needs the game server, which cannot be reached just now. Try again once you are online.";
    static constexpr const char* kSilentText = "The game server did not answer. Try again later.";
    static constexpr const char* kEmptyText = "Nobody is ranked yet.";
    static constexpr double kAnswerTimeout = 10.0;
    static constexpr const char* kRowName = "LeaderboardRow";
    static constexpr const char* kRankName = "LeaderboardRank";
    static constexpr const char* kNickName = "LeaderboardNick";
    static constexpr const char* kCoinsName = "LeaderboardCoins";

    LeaderboardWindow() { skipFrames(); }

    void onEnable() override;
    void onDisable() override;
    void onSocialEvent(const wire::SocialEventMessage& event) override;

    // The rows shown now (the list's children beyond them are hidden).
    const std::vector<LeaderboardRow>& shownRows() const { return shown_; }

    // Set by the builder.
    Element* status = nullptr;  // loading, failures (read out when they change)
    Element* list = nullptr;    // one item per ranked player
    Element* own = nullptr;     // the player's own standing

private:
    void show(const wire::Leaderboard& board);
    void tell(const std::string& text);
    Element& rowAt(std::size_t index);

    std::vector<LeaderboardRow> shown_;
    bool registered_ = false;
};

}  // namespace parvanta
