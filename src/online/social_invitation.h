// A room invitation as it travels between friends: a private message of four
// fields separated by ';' — the marker, the inviter's name, the entry fee and
// the private room's code. A received text is taken only when all of it makes
// sense: a fee of the fee table and a six-digit code; anything else is no
// invitation this device can act on.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace parvanta {

inline constexpr std::string_view kInvitationMarker = "INVITE_TO_PLAY_PRIVATE";

struct Invitation {
    std::string inviterName;
    int fee = 0;
    std::string roomCode;
};

// A private room's name: six decimal digits.
bool isPrivateRoomCode(std::string_view name);

// The text a challenge sends: marker;name;fee;code.
std::string invitationText(const std::string& inviterName, int fee, const std::string& roomCode);

// Whether a private message is meant as an invitation (it carries the marker
// anywhere in its text), whatever its other fields.
bool looksLikeInvitation(std::string_view text);

struct InvitationReading {
    std::optional<Invitation> invitation;
    std::string refusal;  // why the text is no invitation, when it is not
};
// Reads an invitation text; a refusal says what was wrong with it.
InvitationReading readInvitation(std::string_view text);

}  // namespace parvanta
