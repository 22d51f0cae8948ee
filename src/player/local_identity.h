// What the match screen needs to know of the local player's connection:
// his nick name on the realtime service (his seat id), and a way to say the
// match's room is his no longer. The connection object implements it; the
// match reads nothing else of it.
#pragma once

#include <string>

namespace parvanta {

class LocalIdentity {
public:
    virtual ~LocalIdentity() = default;
    virtual std::string matchNickName() const = 0;
    // The local player left the match: he no longer owns its room.
    virtual void leftMatchRoom() = 0;
};

}  // namespace parvanta
