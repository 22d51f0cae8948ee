/*
 * Builds and reads the text of a room invitation. readInvitation() splits it at each ';' and tests
 * the parts in turn, stopping at the first that fails, so a reading holds either an invitation or
 * the reason for its refusal.
 */
#include "online/social_invitation.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "player/static_strings.h"

namespace parvanta {
namespace {

constexpr std::size_t kInvitationFields = 4;
constexpr std::size_t kRoomCodeLength = 6;

// Empty fields are kept: "a;;b" gives "a", "" and "b", and an empty text gives one empty field.
// The views point into `text`, which must outlive them.
std::vector<std::string_view> splitFields(std::string_view text) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(';', start);
        fields.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return fields;
        start = end + 1;
    }
}

std::optional<int> feeOf(std::string_view field) {
    int fee = 0;
    const char* end = field.data() + field.size();
    const auto [last, error] = std::from_chars(field.data(), end, fee);
    // The whole field must be the number: "500x", "+500" and " 500" are refused, and so is a value
    // too large for int. "-5" passes here and is left to the fee table.
    if (field.empty() || error != std::errc{} || last != end) return std::nullopt;
    return fee;
}

bool inFeeTable(int fee) {
    const auto& fees = StaticStrings::bidValues;
    return std::find(fees.begin(), fees.end(), fee) != fees.end();
}

InvitationReading refused(std::string why) { return {std::nullopt, std::move(why)}; }

}  // namespace

bool isPrivateRoomCode(std::string_view name) {
    // Tested as text, so leading zeros count: "004217" is a code, "4217" is not.
    return name.size() == kRoomCodeLength &&
           std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string invitationText(const std::string& inviterName, int fee, const std::string& roomCode) {
    return std::string(kInvitationMarker) + ";" + inviterName + ";" + std::to_string(fee) + ";" + roomCode;
}

bool looksLikeInvitation(std::string_view text) { return text.find(kInvitationMarker) != std::string_view::npos; }

InvitationReading readInvitation(std::string_view text) {
    if (!looksLikeInvitation(text)) return refused("no invitation marker");
    const std::vector<std::string_view> fields = splitFields(text);
    // Only too few fields are refused; anything after the fourth is ignored. The indexing below
    // relies on this test.
    if (fields.size() < kInvitationFields)
        return refused(std::to_string(fields.size()) + " fields, an invitation has " +
                       std::to_string(kInvitationFields));
    const std::optional<int> fee = feeOf(fields[2]);
    if (!fee) return refused("the fee \"" + std::string(fields[2]) + "\" is not a number");
    if (!inFeeTable(*fee)) return refused("the fee " + std::to_string(*fee) + " is not one of the tables' fees");
    if (!isPrivateRoomCode(fields[3])) return refused("the room code \"" + std::string(fields[3]) + "\" is not six digits");
    if (fields[1].empty()) return refused("no inviter's name");
    return {Invitation{std::string(fields[1]), *fee, std::string(fields[3])}, {}};
}

}  // namespace parvanta
