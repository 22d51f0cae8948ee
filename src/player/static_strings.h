#pragma once

// The numbers, texts, tables and preference keys that tune the game. All are
// read-only and fixed before first use; member names are the names the rest
// of the game looks them up by.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace parvanta {

// Every preference key the game reads or writes. Int keys read as their
// default when missing; a missing string key is simply absent.
struct PreferenceKeys {
    static constexpr std::string_view EnableSounds = "EnableSounds";  // 0 = sound on
    static constexpr std::string_view EnableVibrations = "EnableVibrations";  // 0 = on
    static constexpr std::string_view EnableNotifications = "EnableNotifications";  // 0 = on
    static constexpr std::string_view EnableFriendsRequestes = "EnableFriendsRequestes";  // 0 = shown
    static constexpr std::string_view EnablePrivateRoomRequestes = "EnablePrivateRoomRequestes";  // 0 = shown
    static constexpr std::string_view ProAvatarPack = "ProAvatarPack";  // 1 = unlocked
    static constexpr std::string_view ADFree = "ADFree";  // 1 = remove-ads owned
    // Counts towards the rate request only; starts at 1 so the first request
    // comes when it reaches 8.
    static constexpr std::string_view GamesPlayed = "GamesPlayed";
    static constexpr std::string_view GameRated = "GameRated";  // 1 = never ask again
    static constexpr std::string_view LoggedType = "LoggedType";  // string: "Guest", ...
    static constexpr std::string_view UniqueIdentifier = "unique_identifier";  // string: user id
    // string: proves the user id to the realtime service, which binds the id
    // to it on first use; kept beside the id so that the two go together.
    static constexpr std::string_view IdentitySecret = "identity_secret";
    static constexpr std::string_view GameSceneDisconnect = "GameSceneDisconnect";  // 1 = notice pending
    static constexpr std::string_view LastFreeTurnTimeTicks = "LastFreeTurnTimeTicks";  // string: ticks
};

enum class PreferenceType { Int, String };

struct PreferenceKeyInfo {
    std::string_view key;
    PreferenceType type;
    int intDefault;  // meaningful for Int keys only
};

inline constexpr std::array<PreferenceKeyInfo, 14> kPreferenceKeys = {{
    {PreferenceKeys::EnableSounds, PreferenceType::Int, 0},
    {PreferenceKeys::EnableVibrations, PreferenceType::Int, 0},
    {PreferenceKeys::EnableNotifications, PreferenceType::Int, 0},
    {PreferenceKeys::EnableFriendsRequestes, PreferenceType::Int, 0},
    {PreferenceKeys::EnablePrivateRoomRequestes, PreferenceType::Int, 0},
    {PreferenceKeys::ProAvatarPack, PreferenceType::Int, 0},
    {PreferenceKeys::ADFree, PreferenceType::Int, 0},
    {PreferenceKeys::GamesPlayed, PreferenceType::Int, 1},
    {PreferenceKeys::GameRated, PreferenceType::Int, 0},
    {PreferenceKeys::LoggedType, PreferenceType::String, 0},
    {PreferenceKeys::UniqueIdentifier, PreferenceType::String, 0},
    {PreferenceKeys::IdentitySecret, PreferenceType::String, 0},
    {PreferenceKeys::GameSceneDisconnect, PreferenceType::Int, 0},
    {PreferenceKeys::LastFreeTurnTimeTicks, PreferenceType::String, 0},
}};

// The value a missing int preference reads as; nullopt for string keys and
// keys the game does not use.
std::optional<int> preferenceIntDefault(std::string_view key);

struct StaticStrings {
    // Economy.
    static constexpr int initCoinsCountGuest = 10000;
    static constexpr int initDiamondsCountGuest = 500;
    static constexpr int rewardForVideoAd = 250;
    static constexpr int rewardCoinsForFriendInvite = 250;
    static constexpr int proAvatrPckDiamonds = 1000;
    static constexpr bool isFourPlayerModeEnabled = true;

    // Timing, in seconds.
    static constexpr float WaitTimeUntilStartWithBots = 5.0f;
    static constexpr float matchKeepAliveSeconds = 20.0f;
    static constexpr float menuKeepAliveSeconds = 300.0f;
    static constexpr float longKeepAliveSeconds = 300.0f;

    // Entry fees of the game setup screen and the text shown for each.
    static constexpr int bidCount = 10;
    static constexpr std::array<int, bidCount> bidValues = {
        300, 500, 1000, 4000, 15000, 100000, 400000, 1500000, 10000000, 40000000};
    static constexpr std::array<std::string_view, bidCount> bidValuesStrings = {
        "300", "500", "1000", "4000", "15K", "100K", "400K", "1.5M", "10M", "40M"};

    // Item prices: chat packs in coins (one per pack), emoji and meme packs in
    // diamonds.
    static constexpr std::array<int, 6> chatPrices = {1000, 5000, 10000, 50000, 100000, 250000};
    static constexpr std::array<int, 1> chatPricesHindi = {100000};
    static constexpr std::array<int, 1> chatPricesTelugu = {100000};
    static constexpr std::array<int, 1> chatPricesTamil = {100000};
    static constexpr std::array<int, 1> chatPricesMalayalam = {100000};
    static constexpr std::array<int, 1> chatPricesBengali = {100000};
    static constexpr std::array<int, 1> chatPricesMarathi = {100000};
    static constexpr std::array<int, 1> chatPricesGujarathi = {100000};
    static constexpr std::array<int, 7> emojisPrices = {400, 1000, 1000, 1000, 5000, 5000, 5000};
    static constexpr std::array<int, 8> memePrices = {5000, 5000, 5000, 5000, 5000, 5000, 5000, 5000};

    // Quick-chat phrases, UTF-8. The free phrases, then the bought packs.
    static constexpr int phrasesPerEnglishPack = 6;
    static constexpr int phrasesPerLanguagePack = 10;
    using EnglishPack = std::array<std::string_view, phrasesPerEnglishPack>;
    using LanguagePack = std::array<std::string_view, phrasesPerLanguagePack>;

    static constexpr int englishChatPackCnt = 6;
    static constexpr int hindiChatPackCnt = 1;
    static constexpr int teluguChatPackCnt = 1;
    static constexpr int tamilChatPackCnt = 1;
    static constexpr int malayalamChatPackCnt = 1;
    static constexpr int bengaliChatPackCnt = 1;
    static constexpr int marathiChatPackCnt = 1;
    static constexpr int gujarathiChatPackCnt = 1;

    static const std::array<std::string_view, 18> chatMessages;
    static constexpr std::array<std::string_view, englishChatPackCnt> chatNames = {
        "Motivate", "Emoticons", "Cheers", "Gags", "Laughing", "Talking"};
    // In the order of chatNames.
    static const std::array<EnglishPack, englishChatPackCnt> chatMessagesExtended;
    static const std::array<LanguagePack, hindiChatPackCnt> HindichatMessages;
    static const std::array<LanguagePack, tamilChatPackCnt> TamilchatMessages;
    static const std::array<LanguagePack, teluguChatPackCnt> TeluguchatMessages;
    // Stored in the Malayalam display font's own encoding (Latin-1 code points
    // the font draws as Malayalam); readable only when drawn with that font.
    static const std::array<LanguagePack, malayalamChatPackCnt> MalayalamchatMessages;
    static const std::array<LanguagePack, bengaliChatPackCnt> BengalichatMessages;
    static const std::array<LanguagePack, gujarathiChatPackCnt> GujratichatMessages;
    static const std::array<LanguagePack, marathiChatPackCnt> MarathichatMessages;

    // Texts.
    static constexpr std::string_view notificationTitle = "Dont Miss Out!";
    static constexpr std::string_view notificationMessage = "Get your FREE fortune spin!";
    static constexpr std::string_view SharePrivateLinkMessage =
        "Hey friend! Come join my game in Parvanta! My Friend Circle Code is:";
    static constexpr std::string_view SharePrivateLinkMessage2 = "Download Parvanta from";
    static constexpr std::string_view SharePrivateLinkMessage3 =
        "Start game and go to Private Room mode and enter the code\nPlay the Best Ludo Game of 2020!";
    // The trailing blank is part of the text: the store link follows it.
    static constexpr std::string_view ShareScreenShotText =
        "Look where I finished in Parvanta. Download Now to play with Me ";

    // Identifiers of outside services. Each build configures its own (see
    // static_strings.cpp); the defaults are placeholders of the right form.
    static const std::string_view AndroidPackageName;  // reverse-domain
    static const std::string_view ITunesAppID;  // 10 digits
    static const std::string_view ChatAppId;  // 36-character GUID
    static const std::string_view VideoAdsGameId;  // 7 digits
    // The video-ad service is started in its test mode (its ads say so).
    static const bool videoAdsTestMode;

    // Preference keys the settings and profile use by name.
    static constexpr std::string_view SoundsKey = PreferenceKeys::EnableSounds;
    static constexpr std::string_view VibrationsKey = PreferenceKeys::EnableVibrations;
    static constexpr std::string_view NotificationsKey = PreferenceKeys::EnableNotifications;
    static constexpr std::string_view FriendsRequestesKey = PreferenceKeys::EnableFriendsRequestes;
    static constexpr std::string_view PrivateRoomKey = PreferenceKeys::EnablePrivateRoomRequestes;
    static constexpr std::string_view ProAvatarPack = PreferenceKeys::ProAvatarPack;
};

// The game's store pages, made of the configured addresses and identifiers
// above (the one place they are put together).
std::string androidStoreLink();
std::string iosStoreLink();
// What the lobby's share button hands to the share sheet for a private
// room's code, and what goes with a picture of the finished board.
std::string shareRoomCodeText(std::string_view roomCode);
std::string shareScreenshotText();

// One price per pack, one phrase table entry per pack.
static_assert(StaticStrings::chatPrices.size() == StaticStrings::englishChatPackCnt);
static_assert(StaticStrings::bidValues.size() == StaticStrings::bidValuesStrings.size());

}  // namespace parvanta
