// The player who holds this device: his record (the save file's data), the
// wallet over it, the name and avatar the menus show, and the properties the
// realtime service passes to whoever shares a room with him. One per device,
// created on first access; the record is replaced in place on login, so the
// wallet and its observers stay.
#pragma once

#include <string>

#include "platform/element.h"
#include "platform/realtime.h"
#include "player/my_player_data.h"
#include "player/wallet.h"

namespace parvanta {

class Device;
class LocalIdentity;

class LocalPlayer {
public:
    static LocalPlayer& of(Device& device);
    // The current device's player.
    static LocalPlayer& current();

    LocalPlayer() = default;
    // The wallet points into this object's record.
    LocalPlayer(const LocalPlayer&) = delete;
    LocalPlayer& operator=(const LocalPlayer&) = delete;

    // Stores the avatar key in the service properties; it travels with the
    // player when he next joins a room.
    void setAvatarProperty(const std::string& avatarIndex);

    // Makes `data` his record and the name and avatar the menus show follow
    // it. The wallet stays; its observers are told by recordReplaced().
    void adoptRecord(std::shared_ptr<StringDictionary> data);

    MyPlayerData record;
    // The record's balances, which the menu's labels observe.
    Wallet wallet{record};
    std::string shownName;
    Picture avatar;
    PropertyTable serviceProperties;
    // His connection, as the match sees it; set while a connection lives.
    LocalIdentity* identity = nullptr;
};

}  // namespace parvanta
