// A server message as it goes on the socket: encoded once, framed once as
// WebSocket text, and shared by every connection that sends it, so relaying
// an event to a room costs one encoding however many members hear it.
//
// The framing is the one Beast's websocket stream writes for a server with
// its default options (no compression, auto-fragment with a 4096-byte write
// buffer): unmasked, FIN on the last frame, text then continuation frames
// of at most 4096 payload bytes each. Clients see the same bytes as when
// Beast framed every message itself.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "wire/realtime_codec.h"

namespace parvanta::server {

class OutboundFrame;
using SharedFrame = std::shared_ptr<const OutboundFrame>;

class OutboundFrame {
public:
    // The most payload bytes one WebSocket frame carries before the message
    // goes on in a continuation frame (Beast's default write buffer).
    static constexpr std::size_t kFragmentBytes = 4096;

    static SharedFrame of(const wire::ServerMessage& message);
    static SharedFrame ofText(std::string_view text);

    // Frame headers and payload, ready for the socket.
    std::string_view bytes() const { return std::string_view(bytes_).substr(start_); }
    // The message's own length, without the frame headers.
    std::size_t textSize() const { return textSize_; }
    // The message again, as the client puts it together.
    std::string text() const;

    explicit OutboundFrame(std::string_view text);
    // `framed` from `start` on is one whole frame of `textSize` payload bytes.
    OutboundFrame(std::string framed, std::size_t start, std::size_t textSize);

private:
    // A frame header is at most this long for a payload of kFragmentBytes.
    static constexpr std::size_t kHeadroom = 4;
    static constexpr std::size_t kUsualFrameBytes = 160;

    std::string bytes_;
    std::size_t start_ = 0;
    std::size_t textSize_ = 0;
};

}  // namespace parvanta::server
