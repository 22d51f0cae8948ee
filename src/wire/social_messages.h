// The social services' messages, on the same connection as the rooms:
// presence, private messages (invitations travel as these), friendships,
// the leaderboard and usage events. Additions to protocol version 1 (new
// kinds only; docs/protocol.md "Social services"). Every request acts for
// the user id the connection's hello proved with its secret: no message
// names its sender, the server stamps it.
#pragma once

#include <cstddef>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace parvanta::wire {

// The one channel a device subscribes; subscribing makes its presence known.
inline constexpr std::string_view kInvitationsChannel = "invitationsChannel";
// Presence: what the game sets after subscribing, and what friends see once
// its last subscribed connection has gone.
inline constexpr int kStatusOffline = 0;
inline constexpr int kStatusOnline = 2;

inline constexpr std::size_t kMaxPrivateMessageBytes = 512;
inline constexpr std::size_t kMaxFriends = 100;
inline constexpr std::size_t kLeaderboardSize = 100;
// 3 keys per event and a few of the frame's own stay within kMaxFrameKeys.
inline constexpr std::size_t kMaxUsageEventsPerBatch = 24;
inline constexpr std::size_t kUsageDayLength = 10;  // YYYY-MM-DD
inline constexpr int kMaxUsageCount = 10000;

// Social failure codes (socialFailed.code), beside kRateLimited and
// kOperationInvalid.
inline constexpr short kNotAFriend = 32703;        // private message or invitation to a user who is not a friend
inline constexpr short kUserOffline = 32704;       // private message to a friend with no subscribed connection
inline constexpr short kNoSuchRequest = 32705;     // answer to a friend request that was never made or has expired
inline constexpr short kSocialUnavailable = 32706;  // guest or unproven user id, or the store cannot be written

// --- client to server ("op")
struct Subscribe {
    std::string channel;  // kInvitationsChannel
};
struct SetStatus {
    int status = kStatusOnline;  // 0..255; kStatusOffline hides the user
};
struct SendPrivateMessage {
    std::string toUserId;
    std::string text;  // at most kMaxPrivateMessageBytes
};
// Made beside the match message that shows the request in the match; the
// answer is accepted only when the server holds a request from that user.
struct RequestFriend {
    std::string toUserId;
};
struct AnswerFriendRequest {
    std::string fromUserId;
    bool accept = false;
};
struct RemoveFriend {
    std::string userId;
};
struct ListFriends {};
struct ReportScore {
    std::int32_t score = 0;  // the coin balance
};
struct ShowLeaderboard {};
struct UsageCount {
    std::string name;  // the event's name, letters, digits and '_'
    std::string day;   // YYYY-MM-DD, the device's UTC day of the events
    int count = 1;     // 1..kMaxUsageCount
};
struct ReportUsage {
    std::int64_t batch = 0;  // the device's number for this batch, echoed in usageStored
    std::vector<UsageCount> events;  // at most kMaxUsageEventsPerBatch
};

// --- server to client ("ev")
struct Subscribed {
    std::string channel;
};
struct FriendStatus {
    std::string userId;
    int status = kStatusOffline;
};
struct PrivateMessage {
    std::string fromUserId;  // stamped by the server
    std::string text;
};
struct Friend {
    std::string userId;
    std::string nickName;  // the last one the server saw
    int status = kStatusOffline;
};
struct FriendAdded {
    Friend peer;
};
struct FriendRemoved {
    std::string userId;
};
struct FriendList {
    std::vector<Friend> friends;  // at most kMaxFriends
};
struct LeaderboardEntry {
    int rank = 0;  // 1 = most coins; equal scores share a rank
    std::string nickName;
    std::int32_t score = 0;
};
struct Leaderboard {
    std::vector<LeaderboardEntry> top;  // at most kLeaderboardSize, best first
    int ownRank = 0;  // 0: this user has reported no score
    std::int32_t ownScore = 0;
};
struct UsageStored {
    std::int64_t batch = 0;  // every event of this batch is stored: the device may forget it
};
// A social request that was not carried out; `op` names its kind.
struct SocialFailed {
    std::string op;
    short code = 0;
    std::string message;
};

// What the game sends and hears of the social services, apart from the
// room messages (the codec's ClientMessage and ServerMessage hold these too).
using SocialRequestMessage = std::variant<Subscribe, SetStatus, SendPrivateMessage, RequestFriend, AnswerFriendRequest,
                                          RemoveFriend, ListFriends, ReportScore, ShowLeaderboard, ReportUsage>;
using SocialEventMessage = std::variant<Subscribed, FriendStatus, PrivateMessage, FriendAdded, FriendRemoved, FriendList,
                                        Leaderboard, UsageStored, SocialFailed>;

template <class M>
concept SocialRequest = std::same_as<M, Subscribe> || std::same_as<M, SetStatus> ||
                        std::same_as<M, SendPrivateMessage> || std::same_as<M, RequestFriend> ||
                        std::same_as<M, AnswerFriendRequest> || std::same_as<M, RemoveFriend> ||
                        std::same_as<M, ListFriends> || std::same_as<M, ReportScore> ||
                        std::same_as<M, ShowLeaderboard> || std::same_as<M, ReportUsage>;
template <class M>
concept SocialEvent = std::same_as<M, Subscribed> || std::same_as<M, FriendStatus> ||
                      std::same_as<M, PrivateMessage> || std::same_as<M, FriendAdded> ||
                      std::same_as<M, FriendRemoved> || std::same_as<M, FriendList> || std::same_as<M, Leaderboard> ||
                      std::same_as<M, UsageStored> || std::same_as<M, SocialFailed>;

}  // namespace parvanta::wire
