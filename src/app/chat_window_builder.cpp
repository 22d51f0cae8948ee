/*
 * Wires the match's chat elements to their behaviours. The seats' bubbles must have gone through
 * makeChatBubble before buildChatWindow runs, as it fetches the ChatBubble component from seat 0's
 * bubble.
 */
#include "app/chat_window_builder.h"

#include "match/chat_bubble.h"
#include "player/static_game_variables.h"
#include "ui/chat_window_controller.h"

namespace parvanta {

void makeChatBubble(Element& bubble, Element& text, Element& emoji, Element& meme) {
    auto& behaviour = bubble.add<ChatBubble>();
    behaviour.text = &text;
    behaviour.emoji = &emoji;
    behaviour.meme = &meme;
}

void buildChatWindow(Engine& engine, MatchController& gui, const MyPlayerData& record) {
    // The clip length is repeated as a literal, so raising kShowSeconds to 4 alone stops the build
    // until the clip and stylesheet are matched to it.
    static_assert(ChatBubble::kShowSeconds == 3.5, "the bubble's clip below and in animations.css");
    engine.setClipLength("ChatBubbleShow", 3.5);
    Element* window = gui.chatWindow;
    const StaticGameVariablesController* shelf = StaticGameVariablesController::find();
    // Without a window element or the shared game variables, no tabs, lists or controller are
    // made; the window stays as it was.
    if (!window || !shelf) return;
    Element& tabs = engine.create("ChatTabs", ElementKind::Panel, window);
    auto tab = [&](const char* name, const char* title) -> Element* {
        Element& button = engine.create(name, ElementKind::Button, &tabs);
        button.text = title;
        return &button;
    };
    auto& chat = window->add<ChatWindowController>();
    chat.phrasesTab = tab("ChatPhrasesTab", "Phrases");
    chat.emojisTab = tab("ChatEmojisTab", "Emojis");
    chat.memesTab = tab("ChatMemesTab", "Memes");
    chat.phraseList = &engine.create("ChatPhraseList", ElementKind::Panel, window);
    chat.emojiList = &engine.create("ChatEmojiList", ElementKind::Panel, window);
    chat.memeList = &engine.create("ChatMemeList", ElementKind::Panel, window);
    chat.chatButton = gui.chatButton;
    chat.announcement = gui.statusLine;
    chat.match = &gui;
    // This player sits in slot 0: his seat's bubble is his own.
    if (!gui.playersChatBubbles.empty() && gui.playersChatBubbles[0]) chat.myBubble = gui.playersChatBubbles[0]->get<ChatBubble>();
    // Runs last, when the controller already holds its tabs, lists, bubble and status line.
    chat.build(record, *shelf);
}

}  // namespace parvanta
