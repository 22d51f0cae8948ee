// The chat window of the match: three lists of buttons, one per tab (the
// phrases, the emojis, the memes this player owns), built once when the
// match begins from the record's bought-items entries. Pressing one sends it
// to the other devices of the room (not in a match against the computer),
// closes the window and shows it at once in this player's own bubble; every
// button, and the match's chat button, is then held back for
// kChatSendGapSeconds, the pace the other devices show messages at.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/element.h"
#include "player/chat_packs.h"

namespace parvanta {

class ChatBubble;
class MatchController;
class MyPlayerData;
class StaticGameVariablesController;

class ChatWindowController : public Behaviour {
public:
    enum class Tab { Phrases, Emojis, Memes };

    ChatWindowController() { skipFrames(); }

    // Set by the scene's builder; the lists, tabs and bubble belong to the
    // window's element.
    Element* phraseList = nullptr;
    Element* emojiList = nullptr;
    Element* memeList = nullptr;
    Element* phrasesTab = nullptr;
    Element* emojisTab = nullptr;
    Element* memesTab = nullptr;
    Element* chatButton = nullptr;
    Element* announcement = nullptr;  // the match's polite status line
    ChatBubble* myBubble = nullptr;
    const MatchController* match = nullptr;

    // The buttons of every owned phrase, emoji and meme. Once per match.
    void build(const MyPlayerData& record, const StaticGameVariablesController& shelf);
    void showTab(Tab tab);
    Tab shownTab() const { return tab_; }

    void sendPhrase(const ChatPhrase& phrase);
    void sendEmoji(int number);
    void sendMeme(int number);
    // The buttons wait after a message.
    bool heldBack() const { return held_; }

private:
    Element& addButton(Element& list, const std::string& name);
    // One button per owned picture number, named prefix + number.
    void addPictureButtons(Element& list, const std::string& prefix, const std::vector<Picture>& pictures,
                           const std::vector<int>& owned, std::string (*name)(int), const std::function<void(int)>& send);
    void sendPicture(int number, bool emoji);
    bool mayRaise() const;
    void afterSend();
    void setButtonsEnabled(bool enabled);

    const StaticGameVariablesController* shelf_ = nullptr;
    std::vector<Element*> buttons_;
    Tab tab_ = Tab::Phrases;
    bool held_ = false;
};

}  // namespace parvanta
