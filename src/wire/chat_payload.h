// The text of the three chat messages (phrase, emoji, meme): the content, ";",
// the sender's nick name. A phrase may itself hold ";" (";D"), so the sender
// is the text after the LAST ";" and the content everything before it; a nick
// never holds ";" (the room service refuses one). Senders write exactly what
// devices that split at the first ";" expect, so those keep reading every
// message whose content has no ";".
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace parvanta {

struct ChatPayload {
    std::string content;
    std::string sender;
};

// Bounds of what a receiver takes: the longest phrase of the packs is 22
// code points (66 bytes); anything longer than these is no phrase of ours.
inline constexpr std::size_t kMaxChatPhraseCodePoints = 40;
inline constexpr std::size_t kMaxChatPayloadBytes = 256;

std::string chatPayload(std::string_view content, std::string_view senderNick);

// Nothing when the text has no ";", an empty content or sender, or is
// longer than kMaxChatPayloadBytes.
std::optional<ChatPayload> parseChatPayload(std::string_view text);

// (A picture number is read with parseDigits, wire/number_text.h.)

// Why a received phrase cannot be shown (not UTF-8, a control character,
// longer than kMaxChatPhraseCodePoints), or nothing when it can.
std::optional<std::string> chatPhraseProblem(std::string_view phrase);

}  // namespace parvanta
