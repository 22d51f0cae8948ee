/*
 * Turns build macros into the service identifiers, puts together the store links and share texts,
 * answers the default of an int preference and holds the quick-chat phrase tables. The package
 * name and the app id flow from their macros into StaticStrings constants, from there into the
 * store links and then into both share texts, so overriding one macro changes them together. The
 * phrase tables are constants whose sizes come from the pack counts in the header.
 */
#include "player/static_strings.h"

namespace parvanta {

// Configured per build, e.g. -DPARVANTA_ITUNES_APP_ID="\"1234567890\"".
#ifndef PARVANTA_ANDROID_PACKAGE_NAME
#define PARVANTA_ANDROID_PACKAGE_NAME "com.parvanta.ludo"
#endif
#ifndef PARVANTA_ITUNES_APP_ID
#define PARVANTA_ITUNES_APP_ID "1000000000"
#endif
// The store pages' addresses, to which the identifiers above are appended.
#ifndef PARVANTA_ANDROID_STORE_PAGE
#define PARVANTA_ANDROID_STORE_PAGE "https://play.google.com/store/apps/details?id="
#endif
#ifndef PARVANTA_IOS_STORE_PAGE
// The address ends in "id" because the digits are appended with no separator; an override has to
// end the same way.
#define PARVANTA_IOS_STORE_PAGE "https://itunes.apple.com/app/id"
#endif
#ifndef PARVANTA_CHAT_APP_ID
#define PARVANTA_CHAT_APP_ID "00000000-0000-0000-0000-000000000000"
#endif
#ifndef PARVANTA_VIDEO_ADS_GAME_ID
#define PARVANTA_VIDEO_ADS_GAME_ID "1000000"
#endif
#ifndef PARVANTA_VIDEO_ADS_TEST_MODE
// A bare integer, unlike the quoted macros above: defining it as 0 turns test mode off, while
// leaving it undefined keeps it on.
#define PARVANTA_VIDEO_ADS_TEST_MODE 1
#endif

// String literals make these views constant-initialized, so they are set before any dynamic
// initializer runs, and the text they point to lives as long as the program.
const std::string_view StaticStrings::AndroidPackageName = PARVANTA_ANDROID_PACKAGE_NAME;
const std::string_view StaticStrings::ITunesAppID = PARVANTA_ITUNES_APP_ID;
const std::string_view StaticStrings::ChatAppId = PARVANTA_CHAT_APP_ID;
const std::string_view StaticStrings::VideoAdsGameId = PARVANTA_VIDEO_ADS_GAME_ID;
const bool StaticStrings::videoAdsTestMode = PARVANTA_VIDEO_ADS_TEST_MODE != 0;

std::string androidStoreLink() {
    return std::string(PARVANTA_ANDROID_STORE_PAGE) + std::string(StaticStrings::AndroidPackageName);
}

std::string iosStoreLink() { return std::string(PARVANTA_IOS_STORE_PAGE) + std::string(StaticStrings::ITunesAppID); }

// Lines in order: invitation, code, blank, download line, Android link, blank, iOS link, blank,
// closing text. The code goes in unchecked, so an empty one leaves its line empty.
std::string shareRoomCodeText(std::string_view roomCode) {
    std::string text(StaticStrings::SharePrivateLinkMessage);
    text += "\n";
    text += roomCode;
    text += "\n\n";
    text += std::string(StaticStrings::SharePrivateLinkMessage2) + "\n";
    text += "Android: " + androidStoreLink() + "\n\n";
    text += "IOS: " + iosStoreLink() + "\n";
    text += "\n" + std::string(StaticStrings::SharePrivateLinkMessage3);
    return text;
}

std::string shareScreenshotText() {
    return std::string(StaticStrings::ShareScreenShotText) + "\nAndroid: " + androidStoreLink() + "\nIOS: " + iosStoreLink();
}

std::optional<int> preferenceIntDefault(std::string_view key) {
    for (const PreferenceKeyInfo& info : kPreferenceKeys) {
        if (info.key == key) {
            // String keys carry 0 in the table only as filler, so the type is checked first:
            // "GamesPlayed" gives 1 and "ADFree" gives 0, but "LoggedType" gives nullopt, just as
            // an unknown key does.
            if (info.type != PreferenceType::Int) return std::nullopt;
            return info.intDefault;
        }
    }
    return std::nullopt;
}

// Phrases are sent and shown exactly as written here.

const std::array<std::string_view, 18> StaticStrings::chatMessages = {
    "Please don't kill",
    "Play Fast",
    "I will eat you",
    "You are good",
    "Well played",
    "Today is your day",
    "Hehehe",
    "Unlucky",
    "Thanks",
    "Yeah",
    "Remove Blockade",
    "Good Game",
    "Oops",
    "Today is my day",
    "All the best",
    "Hi",
    "Hello",
    "Nice move",
};

// ";D" contains the message field separator ";": whoever sends a phrase
// has to carry it intact.
const std::array<StaticStrings::EnglishPack, StaticStrings::englishChatPackCnt>
    StaticStrings::chatMessagesExtended = {{
        // Motivate
        {"Never give up", "You can do it", "I know you have it in you!", "You play like a pro!", "You can win now!", "You're great!"},
        // Emoticons
        {":)", ":(", ":o", ";D", ":P", ":|"},
        // Cheers
        {"Keep it going", "Go opponents!", "Fabulastic", "You're awesome", "Best shot ever", "That was amazing"},
        // Gags
        {"OMG", "LOL", "ROFL", "O'RLY?!", "CYA", "YOLO"},
        // Laughing
        {"Hahaha!!!", "Ho ho ho!!!", "Mwhahahaa", "Jejeje", "Booooo!", "Muuuuuuuhhh!"},
        // Talking
        {"Yes", "No", "I don't know", "Maybe", "Definitely", "Of course"},
}};

// The three braces open the outer array, its inner storage and the first pack. An eleventh phrase
// would not compile, but a missing one would, leaving an empty view at the end of the pack. A
// second pack means raising hindiChatPackCnt and adding a price to chatPricesHindi.
const std::array<StaticStrings::LanguagePack, StaticStrings::hindiChatPackCnt> StaticStrings::HindichatMessages = {{{
    "मत मारो",
    "जल्दी खेलो",
    "अच्छा खेल",
    "आज तुम्हारा दिन है",
    "हा हा हा!",
    "दुर्भाग्य से!",
    "धन्यवाद",
    "अरे नहीं",
    "आज मेरा दिन है",
    "अच्छा कदम",
}}};

// Follows the order of the Hindi pack: index 3 gives the day to the other player, index 8 claims
// it for the speaker.
const std::array<StaticStrings::LanguagePack, StaticStrings::tamilChatPackCnt> StaticStrings::TamilchatMessages = {{{
    "கொல்ல வேண்டாம்",
    "வேகமாக விளையாடு",
    "நல்ல விளையாட்டு",
    "இன்று உங்கள் நாள்",
    "ஹ ஹ ஹா!",
    "எதிர்பாராதவிதமாக!",
    "நன்றி",
    "அடடா",
    "இன்று எனது நாள்",
    "நல்ல நடவடிக்கை",
}}};

const std::array<StaticStrings::LanguagePack, StaticStrings::teluguChatPackCnt> StaticStrings::TeluguchatMessages = {{{
    "దయచేసి చంపవద్దు",
    "వేగంగా ఆడండి",
    "మంచి ఆట",
    "ఈ రోజు మీ రోజు",
    "హ హ హ!",
    "దురదృష్టవశాత్తు!",
    "ధన్యవాదాలు",
    "డామన్",
    "ఈ రోజు నా రోజు",
    "మంచి కదలిక",
}}};

// Display-font encoding: each backslash is a literal character of the text.
const std::array<StaticStrings::LanguagePack, StaticStrings::malayalamChatPackCnt> StaticStrings::MalayalamchatMessages = {{{
    "sImÃcpXv",
    "thKw Ifn¡v",
    "\\Ã Ifn",
    "C¶v \\n§fpsS ZnhkamWv",
    "lm lm lm!",
    "\\nÀ`mKyw!",
    "\\µn",
    "I-ãw",
    "C¶v Fsâ ZnhkamWv",
    "\\Ã \\o¡w",
}}};

// size() of a phrase counts UTF-8 bytes, three for each Bengali code point, so cutting by length
// can split a character.
const std::array<StaticStrings::LanguagePack, StaticStrings::bengaliChatPackCnt> StaticStrings::BengalichatMessages = {{{
    "দয়া করে হত্যা করবেন না",
    "জোরে বাজাও",
    "ভাল খেলা",
    "আজ তোমার দিন",
    "হা হা হা!",
    "দুর্ভাগ্যবশত!",
    "ধন্যবাদ",
    "অভিশাপ",
    "আজ আমার দিন",
    "ভালো চাল",
}}};

const std::array<StaticStrings::LanguagePack, StaticStrings::gujarathiChatPackCnt> StaticStrings::GujratichatMessages = {{{
    "કૃપા કરીને મારશો નહીં",
    "ઝડપી ચલાવો",
    "સારી રમત",
    "આજે તમારો દિવસ છે",
    "હા હા હા!",
    "કમનસીબે!",
    "આભાર",
    "હાશકારો",
    "આજે મારો દિવસ છે",
    "સારી ચાલ",
}}};

const std::array<StaticStrings::LanguagePack, StaticStrings::marathiChatPackCnt> StaticStrings::MarathichatMessages = {{{
    "कृपया मारू नका",
    "वेगवान खेळा",
    "चांगला खेळ",
    "आज आपला दिवस आहे",
    "हाहाहा!",
    "दुर्दैवाने!",
    "धन्यवाद",
    "धिक्कार",
    "आज माझा दिवस आहे",
    "चांगली चाल",
}}};

}  // namespace parvanta
