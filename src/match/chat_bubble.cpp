/*
 * Each show method fills one content, switches the other two off and ends in restart(), which
 * replays the bubble's animation and hides the bubble when it ends. show_ holds the id of the
 * running show, or 0 when none runs.
 */
#include "match/chat_bubble.h"

#include <string>

#include "platform/engine.h"

namespace parvanta {

void ChatBubble::showPhrase(std::string_view shown) {
    showOnly(text);
    if (text) text->text = std::string(shown);
    restart();
}

void ChatBubble::showEmoji(const Picture& picture, std::string_view label) { showPicture(emoji, picture, label); }

void ChatBubble::showMeme(const Picture& picture, std::string_view label) { showPicture(meme, picture, label); }

void ChatBubble::showPicture(Element* content, const Picture& picture, std::string_view label) {
    showOnly(content);
    if (content) {
        content->image = picture;
        content->label = std::string(label);
    }
    restart();
}

// The end of a show deactivates the bubble's element and not its contents, so showing() tells
// whether the bubble itself is up.
const Element* ChatBubble::shownContent() const {
    for (const Element* content : {text, emoji, meme})
        if (content && content->activeSelf()) return content;
    return nullptr;
}

void ChatBubble::showOnly(Element* content) {
    for (Element* part : {text, emoji, meme})
        if (part) part->setActive(part == content);
}

void ChatBubble::restart() {
    // Hidden and shown again, so the show starts over on the screen too.
    element().setActive(false);
    element().setActive(true);
    // Left running, the earlier show would hide the new message when it ended.
    if (show_) engine().killTween(show_);
    show_ = engine().playAnimation(this, element(), "ChatBubbleShow", [this] {
        show_ = 0;
        element().setActive(false);
    });
}

}  // namespace parvanta
