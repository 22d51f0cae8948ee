// What the matchmaker and the room strands tell the shared directory, and
// ask it, when several processes share rooms (DirectoryService); with no
// --redis there is none and the matchmaker's own index is all there is.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "room_types.h"

namespace parvanta::server {

// A room of another process that a random join may take.
struct RemoteCandidate {
    std::string room;
    std::string server;  // that process's public address
};

class DirectoryListing {
public:
    virtual ~DirectoryListing() = default;
    // Any thread.
    virtual void held(const std::string& room) = 0;
    virtual void released(const std::string& room) = 0;
    virtual void listOpen(const RandomJoinCandidate& room) = 0;
    virtual void unlistOpen(const std::string& room) = 0;
    // The oldest room of another process that fits a random join, if any;
    // answered on the control context.
    virtual void findOpen(const PropertyTable& expected, int maxPlayers, const std::vector<std::string>& skip,
                          std::function<void(std::optional<RemoteCandidate>)> done) = 0;
};

}  // namespace parvanta::server
