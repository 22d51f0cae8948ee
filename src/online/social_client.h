// The device's side of the social services on the realtime connection:
// presence, friendships and room invitations. It rides the room connection:
// on every welcome of that connection a user whose id is proven (it holds its
// secret) subscribes the invitations channel and, once subscribed, shows
// itself online; a lost connection is made again by the session with its
// backoff, and the next welcome subscribes again. The session owns it and
// registers it with the realtime client beside itself.
#pragma once

#include <functional>
#include <string>

#include "online/next_table.h"
#include "online/social_friends.h"
#include "online/social_views.h"
#include "platform/realtime.h"

namespace parvanta {

class SocialClient : public RealtimeCallbacks {
public:
    struct Identity {
        std::string userId;
        std::string nickName;  // the name an invitation names its inviter by
        bool proven = false;   // the connection's hello proves the id with its secret
    };
    // What the session tells the client: who this device is, and whether a
    // match is being played (invitations are not shown then).
    struct Links {
        std::function<Identity()> identity;
        std::function<bool()> inMatch;
    };

    SocialClient(NextTable& table, Links links);

    // The connection is on its way: subscribe at once if it is already
    // welcomed, otherwise at its welcome.
    void connectToChat();

    // --- requests; each false when it could not be sent (no connection,
    // no proven id), and logged
    bool listFriends();
    // Invites a friend into the private room `roomCode` with its fee.
    bool challengeFriend(const std::string& userId, int fee, const std::string& roomCode);
    // The next private room this device creates is offered to this friend
    // as soon as it has its code.
    void inviteIntoNextRoom(const std::string& userId);
    bool requestFriend(const std::string& userId);
    bool answerFriendRequest(const std::string& fromUserId, bool accept);
    bool removeFriend(const std::string& userId);

    // --- what is known
    const FriendBook& friends() const { return friends_; }
    const FriendStatuses& friendsStatuses() const { return statuses_; }
    bool subscribed() const { return subscribed_; }
    // The friend last invited, until a private message from that friend arrives.
    const std::string& invitationId() const { return invitationId_; }

    // --- the screens that show what happens (null when none exists)
    void setFriendsView(FriendsView* view) { friendsView_ = view; }
    FriendsView* friendsView() const { return friendsView_; }
    void setInvitationView(InvitationView* view) { invitationView_ = view; }
    InvitationView* invitationView() const { return invitationView_; }

    void onConnectedToMaster() override;
    void onDisconnected(DisconnectCause cause) override;
    void onCreatedRoom() override;
    void onSocialEvent(const wire::SocialEventMessage& event) override;

private:
    bool send(const wire::SocialRequestMessage& request, const char* what);
    void subscribe();
    void onPrivateMessage(const wire::PrivateMessage& message);
    void onStatus(const wire::FriendStatus& status);
    void friendsChanged();

    NextTable& table_;
    Links links_;
    FriendBook friends_;
    FriendStatuses statuses_;
    FriendsView* friendsView_ = nullptr;
    InvitationView* invitationView_ = nullptr;
    bool subscribed_ = false;
    bool subscribeAsked_ = false;  // on this connection
    std::string invitationId_;
    std::string inviteIntoNextRoom_;
};

}  // namespace parvanta
