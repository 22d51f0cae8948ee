/*
 * Keeps, for each user, the list of subscribed connections and the one status they share. An entry
 * is made by the first subscribe and erased with the last connection, so a user in the table has
 * at least one connection, and hasConnection needs to look only for the key. Nothing here locks:
 * calls must come one at a time, as from one strand.
 */
#include "social_presence.h"

#include <algorithm>

#include "wire/social_messages.h"

namespace parvanta::server {

bool SocialPresence::subscribe(const std::string& user, SocialConnection connection) {
    // A new user starts as kStatusOffline although connected, until setStatus says otherwise.
    auto [it, fresh] = users_.try_emplace(user, Online{{}, wire::kStatusOffline});
    std::vector<SocialConnection>& connections = it->second.connections;
    if (!fresh && std::any_of(connections.begin(), connections.end(),
                              [&](const SocialConnection& c) { return c.id == connection.id; }))
        return false;
    connections.push_back(std::move(connection));
    return true;
}

int SocialPresence::unsubscribe(const std::string& user, PeerId id) {
    const auto it = users_.find(user);
    if (it == users_.end()) return -1;
    std::erase_if(it->second.connections, [id](const SocialConnection& c) { return c.id == id; });
    if (!it->second.connections.empty()) return -1;
    // The status is read before the erase, which ends the entry `it` points to.
    const int was = it->second.status;
    users_.erase(it);
    return was;
}

bool SocialPresence::isSubscribed(const std::string& user, PeerId id) const {
    const auto it = users_.find(user);
    return it != users_.end() && std::any_of(it->second.connections.begin(), it->second.connections.end(),
                                             [id](const SocialConnection& c) { return c.id == id; });
}

bool SocialPresence::hasConnection(const std::string& user) const { return users_.contains(user); }

int SocialPresence::statusOf(const std::string& user) const {
    const auto it = users_.find(user);
    return it == users_.end() ? wire::kStatusOffline : it->second.status;
}

bool SocialPresence::setStatus(const std::string& user, int status) {
    const auto it = users_.find(user);
    // An unknown user gets no entry here, so a status cannot exist without a connection.
    if (it == users_.end() || it->second.status == status) return false;
    it->second.status = status;
    return true;
}

std::size_t SocialPresence::deliver(const std::string& user, const SharedFrame& frame) const {
    const auto it = users_.find(user);
    if (it == users_.end()) return 0;
    for (const SocialConnection& c : it->second.connections) c.peer->deliver(frame);
    return it->second.connections.size();
}

}  // namespace parvanta::server
