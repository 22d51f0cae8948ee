// A `raise` frame as this game's own encoder writes it, read without
// building a JSON tree: it is nearly every frame a room in play sends, and
// the tree cost the server more than relaying the event. Only one exact
// text is taken here, the one the codec writes for a text payload of plain
// ASCII:
//   {"op":"raise","code":C,"data":"TEXT"}  or the same with ,"reliable":B
// before the last brace; anything else (spaces, escapes, other bytes, other
// member orders, an integer payload) is left to the JSON reader, which gives
// the same message for everything taken here. Internal to the codec.
#pragma once

#include <optional>
#include <string_view>

#include "wire/realtime_codec.h"

namespace parvanta::wire {

std::optional<Raise> readCanonicalRaise(std::string_view frame);

}  // namespace parvanta::wire
