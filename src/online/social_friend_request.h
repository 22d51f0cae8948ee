// The match message that shows a friend request to one player of the match
// (code 177, beside the friendRequest the server records): the asker's name,
// his user id and the nick name of the player asked, separated by ';'. The
// id and the nick are the last two fields, so a name that holds ';' still
// arrives whole.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace parvanta {

struct FriendRequestNote {
    std::string askerName;
    std::string askerId;
    std::string targetNick;
};

std::string friendRequestText(const FriendRequestNote& note);
// Nothing when a field is missing or empty.
std::optional<FriendRequestNote> readFriendRequest(std::string_view text);

}  // namespace parvanta
