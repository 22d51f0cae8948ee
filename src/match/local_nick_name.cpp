/*
 * Prefers the identity's match name, falling back to the client's nick name when that is empty or
 * no identity exists; a departure is passed on only if there is an identity.
 */
#include "match/local_nick_name.h"

#include "player/local_identity.h"
#include "platform/device.h"
#include "player/local_player.h"

namespace parvanta {

std::string localNickName(const LocalPlayer& me, const RealtimeClient* client) {
    if (me.identity)
        if (std::string name = me.identity->matchNickName(); !name.empty()) return name;
    return client ? client->nickName() : std::string();
}

void leftMatchRoom() {
    if (LocalIdentity* identity = LocalPlayer::current().identity) identity->leftMatchRoom();
}

}  // namespace parvanta
