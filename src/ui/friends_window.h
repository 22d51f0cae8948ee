// The menu's friends list: every friend the server lists, with an online or
// offline mark kept live by presence, a filter over the names, a challenge
// (a private room is made with the current fee and the friend invited into
// it; from the lobby of a room of one's own, the friend is invited into that
// room) and a removal that asks first. Without the server it says the list
// needs it; an empty list says how friends are made.
#pragma once

#include <string>
#include <vector>

#include "online/next_table.h"
#include "online/social_views.h"
#include "platform/behaviour.h"
#include "platform/element.h"
#include "player/local_player.h"

namespace parvanta {

class SocialClient;

class FriendsWindow : public Behaviour, public FriendsView {
public:
    static constexpr const char* kNeedsServerText =
        "The friends list needs the game server: connect to the internet and open it again.";
    static constexpr const char* kLoadingText = "Loading friends...";
    static constexpr const char* kNoFriendsText =
        "No friends yet. In an online match, tap another player's avatar and choose Add friend.";

    FriendsWindow(NextTable& table, const LocalPlayer& me) : table_(table), me_(me) { skipFrames(); }

    void onEnable() override;
    void onDisable() override;

    void friendsChanged() override;
    void friendAdded(const wire::Friend& peer) override;
    void socialFailed(const wire::SocialFailed& failure) override;

    // After every edit of the filter.
    void filterFriends();
    void challengeFriend(const std::string& userId);
    // Asks before the friend `userId` is removed.
    void askToRemove(const std::string& userId);
    void confirmRemove();

    Element* list = nullptr;
    Element* filterInput = nullptr;
    Element* statusText = nullptr;  // the list's state: loading, empty, needs the server
    Element* notice = nullptr;      // what just happened: a new friend, an invitation sent or refused
    Element* confirmDialog = nullptr;
    Element* confirmText = nullptr;

private:
    SocialClient* social() const;
    void draw();
    void addRow(const wire::Friend& peer, std::size_t index);
    void clearRows();
    // The lobby is open on a private room this player made: a challenge
    // invites into it rather than making another.
    bool invitesIntoCurrentRoom() const;
    int challengeFee() const;
    void close();

    NextTable& table_;
    const LocalPlayer& me_;
    std::vector<Element*> rows_;
    std::string removing_;
    bool listening_ = false;
};

}  // namespace parvanta
