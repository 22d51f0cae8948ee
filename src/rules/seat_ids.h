// What a seat's id says: whether a computer plays it, and where it sits in
// the one order of seats every device of a room agrees on.
#pragma once

#include <string>
#include <string_view>

namespace parvanta {

// Computer seats are named by this mark and their lobby slot ("_BOT0".."_BOT2");
// the server refuses a nick name that would pass for one.
inline constexpr std::string_view kComputerSeatMark = "_BOT";

std::string computerSeatId(int slot);
bool isComputerSeatId(std::string_view id);

// The order of seat ids on every device: byte order, except that "_" sorts
// below every other character, so computer seats come before the players.
bool seatIdLess(const std::string& a, const std::string& b);

}  // namespace parvanta
