// The table talk inside a match scene: the window's lists from the record,
// this player's own bubble, and what other devices' messages show in which
// seat's bubble. Messages come from the room's members (actors 2, 3).
#include <gtest/gtest.h>

#include <string>

#include "match/chat_bubble.h"
#include "match/chat_receiver.h"
#include "support/match_fixture.h"
#include "ui/chat_window_controller.h"
#include "unit/scripted_realtime.h"
#include "wire/match_codes.h"

namespace parvanta {
namespace {

using test::FixtureTable;
using test::MatchFixture;

// An event carries its code as a plain byte, so the enumerators are converted once here for use in
// the messages and case tables below.
constexpr std::uint8_t kPhrase = code(RoomEventCode::SendChatMessage);
constexpr std::uint8_t kEmoji = code(RoomEventCode::SendChatEmojiMessage);
constexpr std::uint8_t kMeme = code(RoomEventCode::SendChatMemeMessage);

// The three texts stand for the record's purchase entries, in the form the shop appends them; an
// empty one means nothing bought, so that list holds just the free items.
FixtureTable tableWith(std::string chats = "", std::string emoji = "", std::string meme = "") {
    FixtureTable setup;
    setup.computerSeats = 1;
    setup.humans = {"Ann", "Zed"};  // actors 2 and 3
    setup.chats = std::move(chats);
    setup.emoji = std::move(emoji);
    setup.meme = std::move(meme);
    return setup;
}

// Looks the seat up by player id at the time of the call. Both pointers are followed unchecked, so
// the id must be seated and its seat must have a bubble.
ChatBubble& bubbleOf(MatchFixture& f, const std::string& id) {
    return *chatBubbleOf(f.seat(f.gui().seatOf(id)));
}

ChatWindowController& window(MatchFixture& f) { return *f.gui().chatWindow->get<ChatWindowController>(); }

// Counts direct children alone; the comparison adds 1 for a button and 0 for another kind of
// element.
int buttonsIn(const Element* list) {
    int count = 0;
    for (const auto& child : list->children()) count += child->kind() == ElementKind::Button;
    return count;
}

// Hands the event straight to the match, past the realtime client. The text is the content, a ";"
// and the sender's id, and the actor has to be the one the room knows under that id (2 for Ann, 3
// for Zed) or the message is dropped.
void receive(MatchFixture& f, std::uint8_t code, const std::string& text, int actor) {
    f.gui().onEvent(RealtimeEvent{code, text, actor, "user"});
}

TEST(ChatWindow, ListsTheFreeItemsThenWhatTheRecordBought) {
    // The counts are sums of packs. In the second row 18 free phrases, 6 of English and 10 of
    // Hindi make 34, and memes are 12 free plus two packs of 12. Card '2' sells emoji pack 3,
    // numbers 36 to 47, hence ChatEmoji47 as the last. The third row swaps the languages, so an
    // English phrase ends the list. The last row names no existing pack and leaves the free items.
    const struct {
        const char* chats;
        const char* emoji;
        const char* meme;
        int phrases, emojis, memes;
        const char* lastPhrase;
        const char* lastEmoji;
    } cases[] = {
        {"", "", "", 18, 12, 12, "Nice move", "ChatEmoji11"},
        {";en3;hi0", ";'2'", ";'0';'4'", 34, 24, 36, "अच्छा कदम", "ChatEmoji47"},
        {";hi0;en3", "error;'0'", "", 34, 24, 12, "YOLO", "ChatEmoji23"},
        {";xx1;en9", ";'9'", "'", 18, 12, 12, "Nice move", "ChatEmoji11"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chats);
        // Each row needs a match of its own, because the lists come from the record the fixture is
        // set up with.
        MatchFixture f(tableWith(c.chats, c.emoji, c.meme));
        ChatWindowController& chat = window(f);
        EXPECT_EQ(c.phrases, buttonsIn(chat.phraseList));
        EXPECT_EQ(c.emojis, buttonsIn(chat.emojiList));
        EXPECT_EQ(c.memes, buttonsIn(chat.memeList));
        EXPECT_EQ(c.lastPhrase, chat.phraseList->children().back()->text);
        EXPECT_EQ(c.lastEmoji, chat.emojiList->children().back()->name());
        // Every picture button is named for a listener.
        for (const auto& button : chat.emojiList->children()) EXPECT_FALSE(button->label.empty()) << button->name();
    }
}

TEST(ChatWindow, TabsShowOneListAtATimeAndSayWhichIsShown) {
    MatchFixture f(tableWith());
    ChatWindowController& chat = window(f);
    EXPECT_TRUE(chat.phraseList->activeSelf());
    EXPECT_FALSE(chat.emojiList->activeSelf());
    EXPECT_EQ("Phrases, shown", chat.phrasesTab->label);
    // The checks above read each list's own flag, which holds even while the window around it is
    // closed; the window is opened here before its tab is tapped.
    f.gui().toggleChatWindow();
    ASSERT_TRUE(chat.emojisTab->click());
    EXPECT_FALSE(chat.phraseList->activeSelf());
    EXPECT_TRUE(chat.emojiList->activeSelf());
    EXPECT_EQ("Emojis, shown", chat.emojisTab->label);
    EXPECT_EQ("Phrases", chat.phrasesTab->label);
}

TEST(ChatWindow, SendingShowsTheOwnBubbleAtOnceAndHoldsTheButtonsBack) {
    MatchFixture f(tableWith(";ma0"));
    ChatWindowController& chat = window(f);
    ChatBubble& mine = bubbleOf(f, "Me");
    f.gui().toggleChatWindow();
    // Indexes 0 to 17 are the free phrases, so 18 + 6 is the seventh phrase of the bought
    // Malayalam pack.
    Element* malayalam = chat.phraseList->children()[18 + 6].get();
    EXPECT_EQ("നന്ദി", malayalam->text);
    ASSERT_TRUE(malayalam->click());
    // No frame runs after the click: closing the window, filling the bubble and writing the status
    // line happen inside it.
    EXPECT_FALSE(f.gui().chatWindow->activeSelf());
    EXPECT_TRUE(mine.showing());
    EXPECT_EQ("നന്ദി", mine.text->text);
    EXPECT_EQ("You say: നന്ദി", f.gui().statusLine->text);
    // A match against the computer: nothing leaves the device.
    auto* client = dynamic_cast<appdev::ScriptedRealtimeClient*>(f.device().find<RealtimeClient>());
    // The cast gives null if the fixture installed another kind of client, and the next line would
    // then follow a null pointer.
    ASSERT_NE(nullptr, client);
    EXPECT_FALSE(client->raisedCode(kPhrase));

    EXPECT_TRUE(chat.heldBack());
    EXPECT_FALSE(f.gui().chatButton->interactable);
    // Calling the toggle directly goes round the chat button, which takes no taps now, so that the
    // picture button's own refusal is tested.
    f.gui().toggleChatWindow();
    EXPECT_FALSE(chat.emojiList->children()[0]->click()) << "held back";
    // The extra 0.1 s keeps the check clear of the exact moment at which the hold ends.
    f.run(kChatSendGapSeconds + 0.1);
    EXPECT_FALSE(chat.heldBack());
    EXPECT_TRUE(f.gui().chatButton->interactable);
    chat.showTab(ChatWindowController::Tab::Emojis);
    // The free emojis are numbers 0 to 11 in order, so child 5 is emoji 5. Its picture must
    // replace the phrase still in the bubble, not join it.
    ASSERT_TRUE(chat.emojiList->children()[5]->click());
    EXPECT_TRUE(mine.emoji->activeSelf());
    EXPECT_FALSE(mine.text->activeSelf());
    EXPECT_EQ("emoji/5", mine.emoji->image);
}

TEST(ChatBubbles, ShowWhatArrivesInTheSendersSeatAndHideAfterTheirShowTime) {
    MatchFixture f(tableWith());
    ChatBubble& ann = bubbleOf(f, "Ann");
    ChatBubble& zed = bubbleOf(f, "Zed");
    receive(f, kPhrase, "Well played;Ann", 2);
    EXPECT_TRUE(ann.showing());
    EXPECT_FALSE(zed.showing());
    EXPECT_EQ("Well played", ann.text->text);
    // (A match against the computer calls its seats by number.)
    EXPECT_EQ(f.seat(f.gui().seatOf("Ann")).name + " says: Well played", f.gui().statusLine->text);

    // The gap is kept for each seat, so Zed can talk in the same instant as Ann.
    receive(f, kEmoji, "14;Zed", 3);
    EXPECT_TRUE(zed.emoji->activeSelf());
    EXPECT_FALSE(zed.text->activeSelf());
    EXPECT_FALSE(zed.meme->activeSelf());
    EXPECT_EQ("emoji/14", zed.emoji->image);
    EXPECT_EQ("Winking cat", zed.emoji->label);

    // Without this wait Ann's second message would fall within her seat's gap and be dropped.
    f.run(ChatReceiver::kMinGapSeconds + 0.1);
    receive(f, kMeme, "3;Ann", 2);
    EXPECT_TRUE(ann.meme->activeSelf());
    EXPECT_FALSE(ann.text->activeSelf());
    EXPECT_EQ("meme/3", ann.meme->image);
    // The ";" of the emoticon stays its own.
    f.run(ChatReceiver::kMinGapSeconds + 0.1);
    // The text splits at its last ";", which gives the content ";D" and the sender "Zed".
    receive(f, kPhrase, ";D;Zed", 3);
    EXPECT_EQ(";D", zed.text->text);
    EXPECT_TRUE(zed.text->activeSelf());

    // A new message starts the show over; untouched, a bubble hides itself.
    f.run(ChatBubble::kShowSeconds - 0.5);
    // Zed's phrase is now 0.5 s short of its show time, though his earlier emoji is past that
    // point, so this holds only if the phrase restarted the count. Ann's meme came one gap plus
    // 0.1 s before the phrase and has run out. Another 0.6 s takes Zed 0.1 s past his end.
    EXPECT_TRUE(zed.showing());
    EXPECT_FALSE(ann.showing());
    f.run(0.6);
    EXPECT_FALSE(zed.showing());
}

TEST(ChatBubbles, IgnoreWhatNoHonestSenderCouldSend) {
    // Three rules are tried: a picture number is plain digits from 0 to 71, a phrase is at most 40
    // characters of valid text without control characters, and the named sender must be the player
    // behind the actor that sent it.
    const struct {
        std::uint8_t code;
        std::string text;
        int actor;
    } cases[] = {
        {kEmoji, "-1;Ann", 2},
        {kEmoji, "72;Ann", 2},  // 6 packs of 12: 0..71
        {kEmoji, "1000;Ann", 2},
        {kEmoji, "x;Ann", 2},
        {kEmoji, "1e1;Ann", 2},
        {kEmoji, " 3;Ann", 2},
        {kMeme, "72;Ann", 2},
        {kMeme, "-5;Ann", 2},
        {kMeme, ";Ann", 2},
        {kPhrase, std::string(41, 'a') + ";Ann", 2},
        {kPhrase, "two\nlines;Ann", 2},
        {kPhrase, "\xff;Ann", 2},
        {kPhrase, "Hi;Zed", 2},    // Ann's device speaking for Zed
        {kPhrase, "Hi;Me", 2},     // ... or for this player
        {kPhrase, "Hi;Nobody", 2},
        {kPhrase, "Hi;Ann", 9},    // an actor the room does not know
        {kPhrase, "Hi", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // With a new match for each row, a message wrongly shown by one row cannot put the next
        // one inside the gap and so hide a second failure.
        MatchFixture f(tableWith());
        const int before = f.gui().seatOf("Ann");
        f.gui().onEvent(RealtimeEvent{c.code, c.text, c.actor, "user"});
        f.gui().onEvent(RealtimeEvent{c.code, std::int32_t{7}, c.actor, "user"});  // no text at all
        // Looking at the whole table also catches a forged message that lands in the bubble of the
        // player it names.
        for (const auto& seat : f.gui().seats()) EXPECT_FALSE(chatBubbleOf(*seat)->showing()) << seat->id;
        EXPECT_EQ(std::string::npos, f.gui().statusLine->text.find("says")) << f.gui().statusLine->text;
        EXPECT_EQ(std::string::npos, f.gui().statusLine->text.find("sends")) << f.gui().statusLine->text;
        // A refused message must not move anyone to another seat either.
        EXPECT_EQ(before, f.gui().seatOf("Ann"));
    }
}

TEST(ChatBubbles, ASeatShowsNoFasterThanItsGap) {
    MatchFixture f(tableWith());
    ChatBubble& ann = bubbleOf(f, "Ann");
    // Virtual time stands still until run(), so the flood below arrives in the same instant as
    // this first message.
    receive(f, kPhrase, "Hi;Ann", 2);
    // A flood: every one within the gap is dropped; another seat still talks.
    for (int i = 0; i < 20; ++i) receive(f, kPhrase, "Flood" + std::to_string(i) + ";Ann", 2);
    EXPECT_EQ("Hi", ann.text->text);
    receive(f, kPhrase, "Hello;Zed", 3);
    EXPECT_EQ("Hello", bubbleOf(f, "Zed").text->text);
    f.run(ChatReceiver::kMinGapSeconds + 0.05);
    receive(f, kPhrase, "Thanks;Ann", 2);
    EXPECT_EQ("Thanks", ann.text->text);
}

}  // namespace
}  // namespace parvanta
