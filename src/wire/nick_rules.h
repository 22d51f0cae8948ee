// What a client may call a room or itself. Names are echoed to every member
// and shown on other players' screens, so they hold no control characters
// and no direction overrides, and a nick may not pass for a computer seat
// by spelling "_BOT" with other letters that look the same. The service
// refuses such names, and the game checks a name the player chose with the
// same rules before it wears it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace parvanta::wire {

// The text as a reader sees it, for comparing: fullwidth ASCII folded to
// ASCII, invisible and format characters and combining marks dropped,
// Cyrillic and Greek letters that look like Latin ones mapped to them, ASCII
// folded to upper case. Bytes that are not UTF-8 are kept as they are.
std::string foldLookAlikes(std::string_view utf8);

// Whether a nick reads as a computer seat's ("_BOT" in any look-alike spelling).
bool looksLikeBotNick(std::string_view nick);

// Why a room name or nick cannot be used as it stands (not UTF-8, a control
// character, a direction override or isolate), or nothing when it can.
std::optional<std::string> unsafeNameCharacter(std::string_view utf8);

// Why a nick cannot be worn anywhere (an unsafe character, a ";", or it
// passes for a computer seat), as a message for the client, or nothing.
std::optional<std::string> nickProblem(std::string_view nick);

}  // namespace parvanta::wire
