// Every open WebSocket session, so a shutdown can say goodbye to each. Only
// connects, disconnects and the shutdown touch it: a mutex is enough.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "room_service.h"

namespace parvanta::server {

class SessionRegistry {
public:
    void add(PeerId id, const std::shared_ptr<Peer>& peer) {
        std::lock_guard<std::mutex> lock(mutex_);
        sessions_[id] = peer;
    }
    void remove(PeerId id) {
        std::lock_guard<std::mutex> lock(mutex_);
        sessions_.erase(id);
    }
    void disconnectAll(const std::string& reason) {
        std::unordered_map<PeerId, std::weak_ptr<Peer>> copy;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            copy = sessions_;
        }
        for (auto& [id, weak] : copy)
            if (const auto peer = weak.lock()) peer->disconnect(reason);
    }

private:
    std::mutex mutex_;
    std::unordered_map<PeerId, std::weak_ptr<Peer>> sessions_;
};

}  // namespace parvanta::server
