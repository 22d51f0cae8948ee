// One line of the social bus (social_bus.h): what one process tells the
// others. Lines come from other processes, so decoding checks every field as
// the wire checks a client's frame; a line that fails is logged and dropped.
//
//   alive   ORIGIN                  the process is there (renews its users' presence)
//   ask     ORIGIN                  a process (re)joined: everyone repeats its users' statuses
//   status  ORIGIN USER STATUS      STATUS -1: the user's last subscribed connection there went
//   message ORIGIN FROM TO TEXT     a private message the sender's process accepted
//   request ORIGIN FROM TO          a friend request the sender's process recorded
//   taken   ORIGIN FROM TO          the receiver answered it
//   friend  ORIGIN A B ADDED        a friendship stored (1) or ended (0)
//   nick    ORIGIN USER NICK        the nick a user now goes by
//
// Fields are separated by '|' (no id can hold one); TEXT and NICK are last
// and taken whole.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace parvanta::server {

struct SocialEvent {
    enum class Kind { Alive, Ask, Status, Message, Request, RequestTaken, Friendship, Nick };
    static constexpr int kGone = -1;  // a Status whose user left the origin

    Kind kind = Kind::Alive;
    std::string origin;  // the publishing process's id for this run
    std::string user;    // USER, FROM or A
    std::string other;   // TO or B
    int number = 0;      // STATUS or ADDED
    std::string text;    // TEXT or NICK
};

std::string encodeSocialEvent(const SocialEvent& event);
// The event, or nothing with the reason in `why`.
std::optional<SocialEvent> decodeSocialEvent(std::string_view line, std::string& why);

// A fresh id for this process's run: 16 hex digits from the system's entropy.
std::string freshOriginId();

}  // namespace parvanta::server
