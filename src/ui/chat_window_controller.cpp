/*
 * Turns presses on chat buttons into messages. build fills the lists and wires their buttons to
 * sendPhrase or, through sendEmoji and sendMeme, to sendPicture. A send goes to the other devices
 * if mayRaise allows it, then shows in myBubble and the announcement, and ends in afterSend, which
 * closes the window and starts the pause. held_ and buttons_ carry that pause: while held_ is set,
 * new sends return at once.
 */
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
    // The pointer is used after this call: sendPicture reads the picture tables through it on
    // later presses, so the shelf must live as long as the buttons do.
    shelf_ = &shelf;
    if (phraseList) {
        int n = 0;
        for (const ChatPhrase& phrase : chatWindowPhrases(record.getChats())) {
            Element& button = addButton(*phraseList, "ChatPhrase" + std::to_string(n++));
            button.text = std::string(phrase.shown);
            // phrase is captured by value, because the loop's reference is gone by the time the
            // button is pressed.
            button.onClick = [this, phrase] { sendPhrase(phrase); };
        }
    }
    if (emojiList)
        addPictureButtons(*emojiList, "ChatEmoji", shelf.emoji, ownedPictures(record.getEmoji(), {shelf.emojiPerPack, shelf.packsCount}),
                          emojiName, [this](int number) { sendEmoji(number); });
    if (memeList)
        addPictureButtons(*memeList, "ChatMeme", shelf.meme, ownedPictures(record.getMeme(), {shelf.memePerPack, shelf.memepacksCount}),
                          memeName, [this](int number) { sendMeme(number); });
    for (Element* tab : {phrasesTab, emojisTab, memesTab}) {
        if (!tab) continue;
        const Tab which = tab == phrasesTab ? Tab::Phrases : tab == emojisTab ? Tab::Emojis : Tab::Memes;
        tab->onClick = [this, which] { showTab(which); };
    }
    showTab(Tab::Phrases);
}

void ChatWindowController::addPictureButtons(Element& list, const std::string& prefix, const std::vector<Picture>& pictures,
                                             const std::vector<int>& owned, std::string (*name)(int),
                                             const std::function<void(int)>& send) {
    for (int number : owned) {
        // Stops at the first number past the table, so whatever follows it in owned gets no button
        // either; this suits a list in ascending order. With 40 pictures, 39 gets a button and 40
        // ends the loop.
        if (number >= static_cast<int>(pictures.size())) break;
        Element& button = addButton(list, prefix + std::to_string(number));
        button.image = pictures[static_cast<std::size_t>(number)];
        button.label = name(number);
        button.onClick = [send, number] { send(number); };
    }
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
        // The label is rebuilt from the tab's text at each switch, so ", shown" never piles up.
        pair.tab->value = shown ? 1 : 0;
        // The tab's state in words, for a listener: the tabs are buttons.
        pair.tab->label = pair.tab->text + (shown ? ", shown" : "");
    }
}

// Also guards the senders' use of match->myId(): with no match set this is false, and the message
// is shown on this device alone.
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

void ChatWindowController::sendEmoji(int number) { sendPicture(number, true); }

void ChatWindowController::sendMeme(int number) { sendPicture(number, false); }

void ChatWindowController::sendPicture(int number, bool emoji) {
    // shelf_ is null before build, which leaves pictures null and ends the call below. The range
    // check there keeps the later index inside the table: with 10 pictures, 0 to 9 pass.
    const std::vector<Picture>* pictures = shelf_ ? (emoji ? &shelf_->emoji : &shelf_->meme) : nullptr;
    if (held_ || !pictures || number < 0 || number >= static_cast<int>(pictures->size())) return;
    logInfo(std::string(emoji ? "Button Clicked " : "Button Clicked Meme") + std::to_string(number));
    const RoomEventCode message = emoji ? RoomEventCode::SendChatEmojiMessage : RoomEventCode::SendChatMemeMessage;
    if (mayRaise()) raiseToOthers(code(message), chatPayload(std::to_string(number), match->myId()), false);
    const Picture& picture = (*pictures)[static_cast<std::size_t>(number)];
    const std::string name = emoji ? emojiName(number) : memeName(number);
    if (myBubble) {
        if (emoji) myBubble->showEmoji(picture, name);
        else myBubble->showMeme(picture, name);
    }
    if (announcement) announcement->text = (emoji ? "You send " : "You send the meme ") + name;
    afterSend();
}

void ChatWindowController::afterSend() {
    element().setActive(false);
    // The flag stops calls that reach the send methods without a button, while setButtonsEnabled
    // stops the presses; the callback lifts both together.
    held_ = true;
    setButtonsEnabled(false);
    after(kChatSendGapSeconds, [this] {
        held_ = false;
        setButtonsEnabled(true);
    });
}

void ChatWindowController::setButtonsEnabled(bool enabled) {
    for (Element* button : buttons_) button->interactable = enabled;
    // The match's chat button is not made by addButton, so it is not in buttons_ and needs its own
    // step.
    if (chatButton) chatButton->interactable = enabled;
}

}  // namespace parvanta
