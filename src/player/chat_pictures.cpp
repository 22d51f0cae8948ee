/*
 * Puts pictures into words by splitting a picture number into a pack and a place within it. The
 * quotient by kPerPack picks the face or scene, the remainder the expression or caption. A number
 * outside the tables gets a numbered fallback text, so the lookups never index past an array.
 */
#include "player/chat_pictures.h"

#include <array>
#include <string_view>

namespace parvanta {
namespace {

constexpr int kPerPack = 12;

constexpr std::array<std::string_view, kPerPack> kExpressions = {
    "grinning", "laughing", "winking", "loving", "cool", "surprised",
    "sad", "crying", "angry", "thinking", "sleepy", "cheeky"};
constexpr std::array<std::string_view, 6> kFaces = {"face", "cat", "robot", "ghost", "alien", "monster"};

constexpr std::array<std::string_view, kPerPack> kCaptions = {
    "GG", "LOL", "NOOO!", "EZ", "WOW", "OMG", "RIP", "YES!", "OOPS", "HURRY UP", "SIX PLEASE", "BYE"};
constexpr std::array<std::string_view, 6> kScenes = {
    "dancing pawn", "rolling dice", "crowned king", "rocket launch", "shocked cat", "thunder cloud"};

// Must hold before a number is split: a negative one would give a negative remainder and so a bad
// index.
bool inTables(int number, std::size_t packs) {
    return number >= 0 && number < kPerPack * static_cast<int>(packs);
}

template <std::size_t N>
std::string packName(const std::array<std::string_view, N>& names, int pack) {
    if (pack < 0 || pack >= static_cast<int>(N)) return "pack " + std::to_string(pack);
    return std::string(names[static_cast<std::size_t>(pack)]);
}

}  // namespace

std::string emojiPackName(int pack) { return packName(kFaces, pack); }

std::string memePackName(int pack) { return packName(kScenes, pack); }

std::string emojiName(int number) {
    if (!inTables(number, kFaces.size())) return "Emoji " + std::to_string(number);
    // Number 13 has place 1 and pack 1, which makes "Laughing cat".
    std::string name(kExpressions[static_cast<std::size_t>(number % kPerPack)]);
    // The shift is unconditional, so every entry of kExpressions has to start with a lower-case
    // ASCII letter.
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name + " " + std::string(kFaces[static_cast<std::size_t>(number / kPerPack)]);
}

std::string memeName(int number) {
    if (!inTables(number, kScenes.size())) return "Meme " + std::to_string(number);
    // Number 15 has place 3 and pack 1: "EZ, rolling dice".
    return std::string(kCaptions[static_cast<std::size_t>(number % kPerPack)]) + ", " +
           std::string(kScenes[static_cast<std::size_t>(number / kPerPack)]);
}

}  // namespace parvanta
