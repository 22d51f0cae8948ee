// What each emoji and meme picture shows, in words: the name a screen reader
// gives its button and the bubble it appears in. Pictures are numbered pack
// after pack (PictureShelf); web/tools/make-chat-art.mjs draws picture n from
// the same two lists, so name and drawing agree.
#pragma once

#include <string>

namespace parvanta {

// "Laughing cat": the expression (place in the pack) and the kind of face
// (the pack). Numbers past the tables read "Emoji n".
std::string emojiName(int number);
// "GG, dancing pawn": the caption (place in the pack) and the scene (the pack).
std::string memeName(int number);
// What all pictures of a pack have in common, for the shop's cards: "cat"
// (emoji pack 1), "rolling dice" (meme pack 1); "pack p" past the tables.
std::string emojiPackName(int pack);
std::string memePackName(int pack);

}  // namespace parvanta
