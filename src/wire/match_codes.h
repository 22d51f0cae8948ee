// The one-byte codes of the match messages and the one way to read their
// number fields. Messages go to every other device of the room, never back
// to the sender.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wire/realtime_types.h"

namespace parvanta {

// The codes are part of the wire contract between devices: never renumber one.
enum class EnumGame : std::uint8_t {
    DiceRoll = 50,
    PawnMove = 51,
    PawnRemove = 52,
};

enum class RoomEventCode : std::uint8_t {
    BeginPrivateGame = 171,
    NextPlayerTurn = 172,
    StartWithBots = 173,
    StartGame = 174,
    SendChatMessage = 175,
    SendChatEmojiMessage = 176,
    AddFriend = 177,
    FinishedGame = 178,
    ReadyToPlay = 179,
    SendChatMemeMessage = 180,
    boardSet = 181,
};

// Sent by the room's creator when the match scene starts; nobody acts on it.
inline constexpr std::uint8_t kRoomCreatorHello = 198;

// Our own: the digest of the match state after the sender's turn,
// "seat;turn;16 hex digits", sent right after its NextPlayerTurn. Devices
// that do not know the code ignore it (docs/protocol.md).
inline constexpr std::uint8_t kTurnDigest = 190;

constexpr std::uint8_t code(EnumGame c) { return static_cast<std::uint8_t>(c); }
constexpr std::uint8_t code(RoomEventCode c) { return static_cast<std::uint8_t>(c); }


// The decimal fields of a text payload ("4;2"), or nothing when the payload
// is not text, has fewer fields than wanted, or a wanted field is no number.
std::optional<std::vector<int>> numberFields(const EventPayload& payload, std::size_t wanted);

}  // namespace parvanta
