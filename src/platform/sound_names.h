// The names of the sounds the core asks for: the browser page synthesizes a
// sound for each (web/js/sounds.js, checked by sound_names_test), and the
// headless devices record them. A name that the page does not have is
// dropped there with a warning, so every Sound the core plays comes from
// this list.
#pragma once

#include <string_view>

namespace parvanta::sounds {

inline constexpr const char* kDiceRoll = "dice-roll";
// A pawn's walk cycles through three taps so that it does not drone.
inline constexpr const char* kPawnStep1 = "step-1";
inline constexpr const char* kPawnStep2 = "step-2";
inline constexpr const char* kPawnStep3 = "step-3";
inline constexpr const char* kPawnCaptured = "pawn-captured";
inline constexpr const char* kPawnHome = "pawn-home";
inline constexpr const char* kWin = "win";
inline constexpr const char* kMyTurn = "my-turn";
inline constexpr const char* kOpponentTurn = "opponent-turn";
inline constexpr const char* kTimerWarning = "timer-warning";
// A player arriving in or leaving the match lobby: a rising and a falling
// pair of notes.
inline constexpr const char* kLobbyPlayerJoined = "playerJoin";
inline constexpr const char* kLobbyPlayerLeft = "playerLeft";
// A player leaving a running match: one longer falling tone, unlike the
// lobby's.
inline constexpr const char* kMatchPlayerLeft = "player_left";
// The fortune wheel while it turns: a ratchet that slows with the wheel.
inline constexpr const char* kWheelTurn = "wheel-turn";

// Every name above, for the check against the page.
inline constexpr std::string_view kAll[] = {
    kDiceRoll, kPawnStep1, kPawnStep2,   kPawnStep3,    kPawnCaptured,      kPawnHome,        kWin,
    kMyTurn,   kOpponentTurn,            kTimerWarning, kLobbyPlayerJoined, kLobbyPlayerLeft, kMatchPlayerLeft,
    kWheelTurn,
};

}  // namespace parvanta::sounds
