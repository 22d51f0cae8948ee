#include "outbound_frame.h"

#include <algorithm>
#include <cstdint>

namespace parvanta::server {

namespace {

constexpr unsigned char kFin = 0x80;
constexpr unsigned char kText = 0x1;
constexpr unsigned char kContinuation = 0x0;

// RFC 6455 5.2: the shortest length field that holds `length`.
void appendHeader(std::string& out, bool fin, unsigned char opcode, std::uint64_t length) {
    out += static_cast<char>((fin ? kFin : 0) | opcode);
    if (length <= 125) {
        out += static_cast<char>(length);
        return;
    }
    const int lengthBytes = length <= 0xFFFF ? 2 : 8;
    out += static_cast<char>(lengthBytes == 2 ? 126 : 127);
    for (int shift = 8 * (lengthBytes - 1); shift >= 0; shift -= 8) out += static_cast<char>((length >> shift) & 0xFF);
}

// Where a frame's payload starts and how long it is; `at` is its first byte.
std::pair<std::size_t, std::size_t> payloadOf(std::string_view bytes, std::size_t at) {
    const auto lengthCode = static_cast<unsigned char>(bytes[at + 1]) & 0x7F;
    if (lengthCode <= 125) return {at + 2, lengthCode};
    const int lengthBytes = lengthCode == 126 ? 2 : 8;
    std::uint64_t length = 0;
    for (int i = 0; i < lengthBytes; ++i) length = (length << 8) | static_cast<unsigned char>(bytes[at + 2 + i]);
    return {at + 2 + lengthBytes, static_cast<std::size_t>(length)};
}

}  // namespace

OutboundFrame::OutboundFrame(std::string framed, std::size_t start, std::size_t textSize)
    : bytes_(std::move(framed)), start_(start), textSize_(textSize) {}

OutboundFrame::OutboundFrame(std::string_view text) : textSize_(text.size()) {
    const std::size_t frames = std::max<std::size_t>(1, (text.size() + kFragmentBytes - 1) / kFragmentBytes);
    bytes_.reserve(text.size() + frames * 10);
    std::size_t at = 0;
    do {
        const std::size_t length = std::min(kFragmentBytes, text.size() - at);
        const bool last = at + length == text.size();
        appendHeader(bytes_, last, at == 0 ? kText : kContinuation, length);
        bytes_.append(text.substr(at, length));
        at += length;
    } while (at < text.size());
}

// The message is encoded behind room for the longest header of one frame,
// and the header written just before it: no second copy of the text.
// One longer than a frame's payload is framed again in fragments.
SharedFrame OutboundFrame::of(const wire::ServerMessage& message) {
    std::string bytes(kHeadroom, '\0');
    bytes.reserve(kUsualFrameBytes);
    wire::encodeInto(message, bytes);
    const std::size_t textSize = bytes.size() - kHeadroom;
    if (textSize > kFragmentBytes) return ofText(std::string_view(bytes).substr(kHeadroom));
    std::string header;
    appendHeader(header, true, kText, textSize);
    const std::size_t start = kHeadroom - header.size();
    bytes.replace(start, header.size(), header);
    return std::make_shared<const OutboundFrame>(std::move(bytes), start, textSize);
}

SharedFrame OutboundFrame::ofText(std::string_view text) { return std::make_shared<const OutboundFrame>(text); }

std::string OutboundFrame::text() const {
    std::string out;
    out.reserve(textSize_);
    for (std::size_t at = start_; at < bytes_.size();) {
        const auto [start, length] = payloadOf(bytes_, at);
        out.append(bytes_, start, length);
        at = start + length;
    }
    return out;
}

}  // namespace parvanta::server
