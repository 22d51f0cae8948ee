/*
 * Builds and splits chat texts, and checks received phrases one code point at a time.
 */
#include "wire/chat_payload.h"

#include "wire/utf8.h"

namespace parvanta {

std::string chatPayload(std::string_view content, std::string_view senderNick) {
    std::string text;
    text.reserve(content.size() + 1 + senderNick.size());
    text.append(content).append(";").append(senderNick);
    return text;
}

std::optional<ChatPayload> parseChatPayload(std::string_view text) {
    if (text.size() > kMaxChatPayloadBytes) return std::nullopt;
    const std::size_t cut = text.rfind(';');
    // The last ";" makes ";D;Ann" cut at index 2, into ";D" and "Ann". A cut at either end would
    // leave the content or the sender empty.
    if (cut == std::string_view::npos || cut == 0 || cut + 1 == text.size()) return std::nullopt;
    return ChatPayload{std::string(text.substr(0, cut)), std::string(text.substr(cut + 1))};
}

std::optional<std::string> chatPhraseProblem(std::string_view phrase) {
    std::size_t codePoints = 0;
    for (std::size_t at = 0; at < phrase.size();) {
        const CodePoint point = nextCodePoint(phrase, at);
        if (!point.valid) return "not UTF-8";
        // C0 and C1 controls would break the line or hide what follows.
        if (point.value < 0x20 || (point.value >= 0x7f && point.value < 0xa0)) return "a control character";
        // Counts code points, not bytes, and counts before comparing, so exactly
        // kMaxChatPhraseCodePoints still pass. An empty phrase never enters the loop and has no
        // problem.
        if (++codePoints > kMaxChatPhraseCodePoints) return "longer than " + std::to_string(kMaxChatPhraseCodePoints) + " characters";
        at += point.bytes.size();
    }
    return std::nullopt;
}

}  // namespace parvanta
