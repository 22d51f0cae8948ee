/*
 * Builds the creation request of a four-seat, unlisted private table and reads the entry fee back
 * out of a room's "pc". The fee is written there as a 32-bit number, while the reader also accepts
 * text.
 */
#include "online/private_table.h"

#include <charconv>
#include <cstdint>

namespace parvanta {
namespace {

constexpr int kPrivateRoomSeats = 4;
constexpr int kPrivateRoomTtlMs = 30000;
constexpr int kPrivateCodeDigits = 6;

}  // namespace

std::string newPrivateRoomCode(RandomSource& random) {
    std::string code;
    // Built digit by digit as text, so leading zeros stay and the length is fixed. The upper bound
    // has to be exclusive: a 10 would append ':'.
    for (int i = 0; i < kPrivateCodeDigits; ++i) code += static_cast<char>('0' + random.range(0, 10));
    return code;
}

std::optional<int> privateRoomFee(const RoomState& room) {
    const PropertyValue* value = room.property("pc");
    if (!value) return std::nullopt;
    if (const auto* number = std::get_if<std::int32_t>(value)) return *number;
    const std::string& text = std::get<std::string>(*value);
    int fee = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), fee);
    // The whole text must be the number: "250x" stops at the x and is refused, as are empty text
    // and a value too large for int.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return fee;
}

RoomRequest privateRoomRequest(int fee, RandomSource& random) {
    RoomRequest request;
    request.kind = RoomRequest::Kind::Create;
    request.options.maxPlayers = kPrivateRoomSeats;
    request.options.isVisible = false;
    request.options.isOpen = true;
    request.options.playerTtlMs = kPrivateRoomTtlMs;
    request.options.emptyRoomTtlMs = kPrivateRoomTtlMs;
    request.options.lobbyProperties = {"pc"};
    request.options.customProperties = {{"pc", static_cast<std::int32_t>(fee)}};
    request.name = newPrivateRoomCode(random);
    return request;
}

}  // namespace parvanta
