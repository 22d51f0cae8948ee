// The session's requests for a room, and what it answers when the service
// turns one down.
//
// The service refuses a nick name that is already worn in the room or that
// would pass for a computer seat. The player cannot see or fix that, so the
// request is made again under a new guest name, a few times at most. A new
// private room's six-digit code may already name somebody else's room: its
// creator then asks again under another code rather than join a stranger's
// room. A request the client itself refuses (it is still leaving the last
// room, or not connected yet) can be asked again every wait step until it
// is taken or cancelled.
#pragma once

#include <functional>
#include <string>

#include "platform/behaviour.h"
#include "platform/realtime.h"

namespace parvanta {

struct RoomRequest {
    enum class Kind { None, JoinRandom, Create, JoinByName, JoinOrCreate };
    Kind kind = Kind::None;
    std::string name;
    PropertyTable expected;
    RoomOptions options;
};

class RoomRequests {
public:
    // The local player as the requests need him: the name they go under, and
    // a new guest name taken (saved and worn from now on), which is returned.
    struct Player {
        std::function<std::string()> nickName;
        std::function<std::string()> takeNewName;
    };
    // Consecutive refused nick names answered with a new one before giving up.
    static constexpr int kMaxNickRetries = 3;
    // Consecutive private room codes found taken answered with a new code
    // before giving up.
    static constexpr int kMaxCodeRetries = 3;
    static constexpr const char* kAskForRoomAgain = "askForRoomAgain";
    static constexpr double kAskAgainStep = 0.05;

    // `host` runs the timed asks again, under kAskForRoomAgain;
    // `cancelSearches` stops every search still waiting to ask (this one's
    // included) before a new ask: only the newest may go on.
    RoomRequests(Behaviour& host, Player player, std::function<void()> cancelSearches)
        : host_(host), player_(std::move(player)), cancelSearches_(std::move(cancelSearches)) {}

    // Sends `request` and keeps it as the last one; false when the client
    // refused it at once (or there is none).
    bool send(const RoomRequest& request, bool retry = false);
    // Sends `request`, or asks again every wait step while the client
    // refuses it.
    void askUntilTaken(const RoomRequest& request);
    // A new private room: its code may be replaced kMaxCodeRetries times.
    void askForNewPrivateRoom(const RoomRequest& request);
    void cancelAskingAgain() { host_.cancelInvoke(kAskForRoomAgain); }
    // The last request was answered with a room: a later refusal is not about it.
    void answered();

    // A refused nick name: a new guest name and the same request again.
    bool retryUnderNewName(short code);
    // The code of the private room being created names somebody else's
    // room: another code. Sets `gaveUp` when no retry is left.
    bool retryUnderNewCode(short code, bool& gaveUp);
    // Whether the failure just reported was a refused nick name answered by
    // asking again under a new name.
    bool retriedRefusal(short code) const;

private:
    Behaviour& host_;
    Player player_;
    std::function<void()> cancelSearches_;
    RoomRequest last_;
    int nickRefusals_ = 0;
    int codeRetries_ = 0;
    bool lastFailureRetried_ = false;
};

}  // namespace parvanta
