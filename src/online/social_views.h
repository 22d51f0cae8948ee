// What the social client shows through the screens of ui: the friends list
// and the menu's invitation dialog implement these and link themselves to
// the client while they exist. The client calls them; it never reaches
// their widgets.
#pragma once

#include <string>

#include "online/social_invitation.h"
#include "wire/social_messages.h"

namespace parvanta {

class FriendsView {
public:
    // The friends or their statuses changed: the list is drawn again.
    virtual void friendsChanged() = 0;
    // A new friendship, made on either side.
    virtual void friendAdded(const wire::Friend& peer) = 0;
    // The server did not carry out a request of this device.
    virtual void socialFailed(const wire::SocialFailed& failure) = 0;

protected:
    ~FriendsView() = default;
};

class InvitationView {
public:
    virtual void showInvitation(const Invitation& invitation, const std::string& fromUserId) = 0;

protected:
    ~InvitationView() = default;
};

}  // namespace parvanta
