// The frames a flooding connection sends, by kind: pure text, so what each
// kind throws at the server is plain to see and to check. `sequence` counts
// a connection's frames, so keys and names differ from frame to frame.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "flood_kind.h"

namespace parvanta::load {

// The longest lifetime a room's options can ask for (a 32-bit int).
inline constexpr int kLongestTtlMs = 2'147'483'647;

// Names a person would not mean: control characters, ANSI escapes, C1
// controls, direction overrides and isolates, a lone byte that is not UTF-8.
const std::vector<std::string>& hostileNames();

// The hello that opens a flooding connection (bad-names hides a hostile
// nick in it).
std::string floodHello(FloodKind kind, long long connection);

// The next frame of a greeted flooding connection; empty for silent, which
// says nothing at all.
std::string floodFrame(FloodKind kind, long long connection, long long sequence);

// A `ping` of exactly `bytes` bytes (at least 40), padded by one unknown key.
std::string paddedPing(std::size_t bytes);

// A `ping` just under the frame limit made of distinct unknown keys.
std::string unknownKeysFrame(long long connection, long long sequence);

// Half an HTTP request: the request line and some headers, never the blank
// line that would end it.
std::string halfHttpRequest(long long connection);

}  // namespace parvanta::load
