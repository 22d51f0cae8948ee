// The match's table talk on the screen: the chat window with its tabs and
// lists, and the behaviour of each seat's speech bubble. The talk is read
// out on the match's status line.
#pragma once

#include "match/match_controller.h"
#include "platform/engine.h"
#include "player/my_player_data.h"

namespace parvanta {

// Makes the bubble element (with its text, emoji and meme contents) a
// ChatBubble.
void makeChatBubble(Element& bubble, Element& text, Element& emoji, Element& meme);

// Fills gui.chatWindow from what the record owns and wires the chat button.
void buildChatWindow(Engine& engine, MatchController& gui, const MyPlayerData& record);

}  // namespace parvanta
