// A speech bubble of the match: a seat's, this player's own included. Each
// message replaces what the bubble shows (a phrase, an emoji or a meme, one
// at a time) and starts its show over: it pops in, stays, fades in its last
// half second (animations.css, "ChatBubbleShow") and hides itself
// kShowSeconds after the message. Nothing else hides it.
#pragma once

#include <string_view>

#include "platform/behaviour.h"
#include "platform/element.h"
#include "platform/tween.h"

namespace parvanta {

class ChatBubble : public Behaviour {
public:
    // Long enough to read the longest phrase twice: the clip length of its
    // show, the state "ChatBubbleShow".
    static constexpr double kShowSeconds = 3.5;

    ChatBubble() { skipFrames(); }

    // The bubble's three contents, each an element of its own.
    Element* text = nullptr;
    Element* emoji = nullptr;
    Element* meme = nullptr;

    void showPhrase(std::string_view shown);
    // `label` names the picture for a listener.
    void showEmoji(const Picture& picture, std::string_view label);
    void showMeme(const Picture& picture, std::string_view label);
    bool showing() const { return element().activeSelf(); }
    const Element* shownContent() const;

private:
    void showPicture(Element* content, const Picture& picture, std::string_view label);
    void showOnly(Element* content);
    void restart();

    TweenId show_ = 0;
};

}  // namespace parvanta
