// The social services' messages, described for the codec as the room
// messages are in realtime_fields.h (same visitor, same presence rules).
// Internal to the codec (realtime_codec.cpp).
#pragma once

#include "wire/realtime_fields.h"
#include "wire/social_messages.h"

namespace parvanta::wire::fields {

inline constexpr Range kStatus{0, 255};
// Scores may be negative. The bounds are those of std::int32_t, the type of the score fields, so
// whatever value a message can hold may also travel.
inline constexpr Range kScore{std::numeric_limits<std::int32_t>::min(), kIntMax};
// Starts at 0 because Leaderboard::ownRank uses 0 for a user without a reported score; the ranks
// inside the list use kActor instead, which starts at 1.
inline constexpr Range kRank{0, kIntMax};
inline constexpr Range kUsageCount{1, kMaxUsageCount};
// The field is signed but a negative batch number is out of range.
inline constexpr Range kBatch{0, std::numeric_limits<std::int64_t>::max()};

// --- values inside messages

template <class V, Of<Friend> M>
void describe(V& v, M& f) {
    v.name("userId", f.userId, Required);
    v.name("nick", f.nickName, Required);
    v.integer("status", f.status, kStatus, Required);
}

template <class V, Of<LeaderboardEntry> M>
void describe(V& v, M& e) {
    // kActor is borrowed for its bounds, 1 up to the int32 maximum: a listed entry has a rank, so
    // 0 is refused here.
    v.integer("rank", e.rank, kActor, Required);
    v.name("nick", e.nickName, Required);
    v.integer("score", e.score, kScore, Required);
}

template <class V, Of<UsageCount> M>
void describe(V& v, M& e) {
    v.name("name", e.name, Required);
    v.text("day", e.day, kUsageDayLength, Required);
    v.integer("count", e.count, kUsageCount, Required);
}

// --- client to server

template <class V, Of<Subscribe, Subscribed> M>
void describe(V& v, M& m) {
    v.name("channel", m.channel, Required);
}

template <class V, Of<SetStatus> M>
void describe(V& v, M& m) {
    v.integer("status", m.status, kStatus, Required);
}

template <class V, Of<SendPrivateMessage> M>
void describe(V& v, M& m) {
    v.name("to", m.toUserId, Required);
    // The bound counts bytes, not characters: of a script with 3 bytes per character, 512 bytes
    // hold 170.
    v.text("text", m.text, kMaxPrivateMessageBytes, Required);
}

template <class V, Of<RequestFriend> M>
void describe(V& v, M& m) {
    v.name("to", m.toUserId, Required);
}

template <class V, Of<AnswerFriendRequest> M>
void describe(V& v, M& m) {
    v.name("from", m.fromUserId, Required);
    v.boolean("accept", m.accept, Required);
}

template <class V, Of<RemoveFriend, FriendRemoved> M>
void describe(V& v, M& m) {
    v.name("userId", m.userId, Required);
}

template <class V, Of<ListFriends, ShowLeaderboard> M>
void describe(V&, M&) {}

template <class V, Of<ReportScore> M>
void describe(V& v, M& m) {
    v.integer("score", m.score, kScore, Required);
}

template <class V, Of<ReportUsage> M>
void describe(V& v, M& m) {
    v.integer("batch", m.batch, kBatch, Required);
    // A full batch has 24 * 3 = 72 keys in its events, and "op", "batch" and "events" make 75,
    // under the 96 of kMaxFrameKeys. Raising the batch size or adding a field to UsageCount uses
    // up this room.
    v.list("events", m.events, kMaxUsageEventsPerBatch);
}

// --- server to client

template <class V, Of<FriendStatus> M>
void describe(V& v, M& m) {
    v.name("userId", m.userId, Required);
    v.integer("status", m.status, kStatus, Required);
}

template <class V, Of<PrivateMessage> M>
void describe(V& v, M& m) {
    v.name("from", m.fromUserId, Required);
    v.text("text", m.text, kMaxPrivateMessageBytes, Required);
}

template <class V, Of<FriendAdded> M>
void describe(V& v, M& m) {
    v.object("friend", m.peer);
}

template <class V, Of<FriendList> M>
void describe(V& v, M& m) {
    // 100 friends would exceed kMaxArrayItems (40), but that bound is for client frames; a server
    // frame may have up to kMaxRoomPlayers (255) items in one array.
    v.list("friends", m.friends, kMaxFriends);
}

template <class V, Of<Leaderboard> M>
void describe(V& v, M& m) {
    v.list("top", m.top, kLeaderboardSize);
    v.integer("rank", m.ownRank, kRank, Required);
    v.integer("score", m.ownScore, kScore, Required);
}

template <class V, Of<UsageStored> M>
void describe(V& v, M& m) {
    v.integer("batch", m.batch, kBatch, Required);
}

template <class V, Of<SocialFailed> M>
void describe(V& v, M& m) {
    // Travels as text, unlike the op of OpFailed, which is picked from kFailedOpNames, so a new
    // social request needs no entry in a name table.
    v.name("op", m.op, Required);
    v.integer("code", m.code, kShort, Required);
    v.text("message", m.message, kMaxTextPayload, Optional);
}

}  // namespace parvanta::wire::fields
