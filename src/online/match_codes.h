// The one-byte codes of the match messages that the devices of a room send
// each other. Every device of a room must agree on them: they are part of the
// wire contract, never renumber one.
#pragma once

#include <cstdint>

namespace parvanta {

enum class EnumGame : std::uint8_t {
    DiceRoll = 50,
    PawnMove = 51,
    PawnRemove = 52,
};

enum class EnumPhoton : std::uint8_t {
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

constexpr std::uint8_t code(EnumGame c) { return static_cast<std::uint8_t>(c); }
constexpr std::uint8_t code(EnumPhoton c) { return static_cast<std::uint8_t>(c); }

}  // namespace parvanta
