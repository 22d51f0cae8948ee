// The texts the game hands to the share sheet, exactly, and the requests
// the lobby's and the finished match's share buttons make.
#include <gtest/gtest.h>

#include "player/static_strings.h"

namespace parvanta {
namespace {

// The expected texts are spelled out in full, so a changed space or line break fails. The two
// store links are checked first because all three texts contain them. An empty room code leaves
// its line blank and the rest of the text unchanged. The room text has a blank line between the
// two links, the screenshot text only a line break.
TEST(ShareTexts, AreExactlyTheGamesWords) {
    const std::string android = "https://play.google.com/store/apps/details?id=" + std::string(StaticStrings::AndroidPackageName);
    const std::string ios = "https://itunes.apple.com/app/id" + std::string(StaticStrings::ITunesAppID);
    EXPECT_EQ(androidStoreLink(), android);
    EXPECT_EQ(iosStoreLink(), ios);
    const struct {
        std::string made;
        std::string expected;
    } cases[] = {
        {shareRoomCodeText("482913"),
         "Hey friend! Come join my game in Parvanta! My Friend Circle Code is:\n482913\n\nDownload Parvanta from\n"
         "Android: " + android + "\n\nIOS: " + ios + "\n\nStart game and go to Private Room mode and enter the code\n"
         "Play the Best Ludo Game of 2020!"},
        {shareRoomCodeText(""),
         "Hey friend! Come join my game in Parvanta! My Friend Circle Code is:\n\n\nDownload Parvanta from\n"
         "Android: " + android + "\n\nIOS: " + ios + "\n\nStart game and go to Private Room mode and enter the code\n"
         "Play the Best Ludo Game of 2020!"},
        {shareScreenshotText(),
         "Look where I finished in Parvanta. Download Now to play with Me \nAndroid: " + android + "\nIOS: " + ios},
    };
    // Every text is compared even after one differs, and a failure prints both versions in full.
    for (const auto& c : cases) EXPECT_EQ(c.made, c.expected);
}

}  // namespace
}  // namespace parvanta
