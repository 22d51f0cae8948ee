// The connections subscribed to the invitations channel, by user, and each
// such user's status. Only subscribed users are here: a connection that
// never subscribes costs nothing, and a user whose last subscribed
// connection went is offline (kStatusOffline) to everyone.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "outbound_frame.h"
#include "room_service.h"

namespace parvanta::server {

struct SocialConnection {
    PeerId id = 0;
    std::shared_ptr<Peer> peer;
};

class SocialPresence {
public:
    // False when the connection was subscribed already.
    bool subscribe(const std::string& user, SocialConnection connection);
    // The user's status before, when this was its last subscribed
    // connection (so its friends may hear it go); -1 otherwise.
    int unsubscribe(const std::string& user, PeerId id);

    bool isSubscribed(const std::string& user, PeerId id) const;
    bool hasConnection(const std::string& user) const;
    // kStatusOffline for a user with no subscribed connection.
    int statusOf(const std::string& user) const;
    // True when the status changed.
    bool setStatus(const std::string& user, int status);

    // To every subscribed connection of `user`; the count reached.
    std::size_t deliver(const std::string& user, const SharedFrame& frame) const;
    std::size_t users() const { return users_.size(); }
    // visit(user, status) for each subscribed user.
    template <class Visit>
    void forEachUser(Visit&& visit) const {
        for (const auto& [user, online] : users_) visit(user, online.status);
    }

private:
    struct Online {
        std::vector<SocialConnection> connections;
        int status;
    };
    std::unordered_map<std::string, Online> users_;
};

}  // namespace parvanta::server
