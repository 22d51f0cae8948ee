/*
 * Joins a friend request into one text and reads it back, cutting from the right so that only the
 * name may hold a ';'.
 */
#include "online/social_friend_request.h"

namespace parvanta {

std::string friendRequestText(const FriendRequestNote& note) {
    return note.askerName + ";" + note.askerId + ";" + note.targetNick;
}

std::optional<FriendRequestNote> readFriendRequest(std::string_view text) {
    const std::size_t lastCut = text.rfind(';');
    // With the cut at 0 no id can precede it, and lastCut - 1 would wrap round.
    if (lastCut == std::string_view::npos || lastCut == 0) return std::nullopt;
    const std::size_t idCut = text.rfind(';', lastCut - 1);
    if (idCut == std::string_view::npos) return std::nullopt;
    // "a;b;77;Mia" gives the name "a;b", the id "77" and the nick "Mia".
    FriendRequestNote note{std::string(text.substr(0, idCut)), std::string(text.substr(idCut + 1, lastCut - idCut - 1)),
                           std::string(text.substr(lastCut + 1))};
    if (note.askerName.empty() || note.askerId.empty() || note.targetNick.empty()) return std::nullopt;
    return note;
}

}  // namespace parvanta
