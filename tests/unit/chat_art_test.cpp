// The chat's pictures against the names the game gives them: a listener
// hears what the bubble shows.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "player/chat_pictures.h"

namespace parvanta {
namespace {

std::string titleOf(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    const std::string svg = text.str();
    const std::size_t open = svg.find("<title>");
    const std::size_t close = svg.find("</title>");
    if (open == std::string::npos || close == std::string::npos) return "(no title in " + path + ")";
    return svg.substr(open + 7, close - open - 7);
}

TEST(ChatArt, EveryPictureIsDrawnAndTitledWithItsName) {
    const std::string art = PARVANTA_WEB_ART;
    for (int n = 0; n < 72; ++n) {
        EXPECT_EQ(emojiName(n), titleOf(art + "/emoji/" + std::to_string(n) + ".svg")) << n;
        EXPECT_EQ(memeName(n), titleOf(art + "/meme/" + std::to_string(n) + ".svg")) << n;
    }
}

}  // namespace
}  // namespace parvanta
