#include "ui/chat_window_controller.h"

#include "match/chat_bubble.h"
#include "match/chat_receiver.h"
#include "match/match_controller.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/raise_event.h"
#include "player/chat_pictures.h"
#include "player/my_player_data.h"
#include "player/static_game_variables.h"
#include "wire/chat_payload.h"
#include "wire/match_codes.h"

namespace parvanta {

void ChatWindowController::build(const MyPlayerData& record, const StaticGameVariablesController& shelf) {
    shelf_ = &shelf;
    if (phraseList) {
        int n = 0;
        for (const ChatPhrase& phrase : chatWindowPhrases(record.getChats())) {
            Element& button = addButton(*phraseList, "ChatPhrase" + std::to_string(n++));
            button.text = std::string(phrase.shown);
            button.onClick = [this, phrase] { sendPhrase(phrase); };
        }
    }
    const PictureShelf emojis{shelf.emojiPerPack, shelf.packsCount};
    if (emojiList)
        for (int number : ownedPictures(record.getEmoji(), emojis)) {
            if (number >= static_cast<int>(shelf.emoji.size())) break;
            Element& button = addButton(*emojiList, "ChatEmoji" + std::to_string(number));
            button.image = shelf.emoji[static_cast<std::size_t>(number)];
            button.label = emojiName(number);
            button.onClick = [this, number] { sendEmoji(number); };
        }
    const PictureShelf memes{shelf.memePerPack, shelf.memepacksCount};
    if (memeList)
        for (int number : ownedPictures(record.getMeme(), memes)) {
            if (number >= static_cast<int>(shelf.meme.size())) break;
            Element& button = addButton(*memeList, "ChatMeme" + std::to_string(number));
            button.image = shelf.meme[static_cast<std::size_t>(number)];
            button.label = memeName(number);
            button.onClick = [this, number] { sendMeme(number); };
        }
    for (Element* tab : {phrasesTab, emojisTab, memesTab}) {
        if (!tab) continue;
        const Tab which = tab == phrasesTab ? Tab::Phrases : tab == emojisTab ? Tab::Emojis : Tab::Memes;
        tab->onClick = [this, which] { showTab(which); };
    }
    showTab(Tab::Phrases);
}

Element& ChatWindowController::addButton(Element& list, const std::string& name) {
    Element& button = engine().create(name, ElementKind::Button, &list);
    buttons_.push_back(&button);
    return button;
}

void ChatWindowController::showTab(Tab tab) {
    tab_ = tab;
    const struct {
        Element* tab;
        Element* list;
        Tab which;
    } pairs[] = {{phrasesTab, phraseList, Tab::Phrases}, {emojisTab, emojiList, Tab::Emojis}, {memesTab, memeList, Tab::Memes}};
    for (const auto& pair : pairs) {
        const bool shown = pair.which == tab;
        if (pair.list) pair.list->setActive(shown);
        if (!pair.tab) continue;
        pair.tab->value = shown ? 1 : 0;
        // The tab's state in words, for a listener: the tabs are buttons.
        pair.tab->label = pair.tab->text + (shown ? ", shown" : "");
    }
}

bool ChatWindowController::mayRaise() const { return match && !match->offline(); }

void ChatWindowController::sendPhrase(const ChatPhrase& phrase) {
    if (held_) return;
    logInfo("Button Clicked " + std::string(phrase.sent));
    if (mayRaise())
        raiseToOthers(code(RoomEventCode::SendChatMessage), chatPayload(phrase.sent, match->myId()), false);
    if (myBubble) myBubble->showPhrase(phrase.shown);
    if (announcement) announcement->text = "You say: " + std::string(phrase.shown);
    afterSend();
}

void ChatWindowController::sendEmoji(int number) {
    if (held_ || !shelf_ || number < 0 || number >= static_cast<int>(shelf_->emoji.size())) return;
    logInfo("Button Clicked " + std::to_string(number));
    if (mayRaise())
        raiseToOthers(code(RoomEventCode::SendChatEmojiMessage), chatPayload(std::to_string(number), match->myId()), false);
    if (myBubble) myBubble->showEmoji(shelf_->emoji[static_cast<std::size_t>(number)], emojiName(number));
    if (announcement) announcement->text = "You send " + emojiName(number);
    afterSend();
}

void ChatWindowController::sendMeme(int number) {
    if (held_ || !shelf_ || number < 0 || number >= static_cast<int>(shelf_->meme.size())) return;
    logInfo("Button Clicked Meme" + std::to_string(number));
    if (mayRaise())
        raiseToOthers(code(RoomEventCode::SendChatMemeMessage), chatPayload(std::to_string(number), match->myId()), false);
    if (myBubble) myBubble->showMeme(shelf_->meme[static_cast<std::size_t>(number)], memeName(number));
    if (announcement) announcement->text = "You send the meme " + memeName(number);
    afterSend();
}

void ChatWindowController::afterSend() {
    element().setActive(false);
    held_ = true;
    setButtonsEnabled(false);
    after(kChatSendGapSeconds, [this] {
        held_ = false;
        setButtonsEnabled(true);
    });
}

void ChatWindowController::setButtonsEnabled(bool enabled) {
    for (Element* button : buttons_) button->interactable = enabled;
    if (chatButton) chatButton->interactable = enabled;
}

}  // namespace parvanta
