// The picture tables (avatars, computer avatar, emoji and meme sheets) that
// several screens index by number. Lives on the kept element named
// "StaticGameVariablesContainer".
#pragma once

#include <vector>

#include "platform/behaviour.h"
#include "platform/element.h"

namespace parvanta {

class StaticGameVariablesController : public Behaviour {
public:
    static constexpr const char* kObjectName = "StaticGameVariablesContainer";

    // The container of the current device, or null before it exists.
    static StaticGameVariablesController* find();

    // Generated art: pictures are named, the renderer draws them.
    void awake() override;

    std::vector<Picture> basicAvatars;
    std::vector<Picture> proAvatars;
    Picture computerAvatar;
    std::vector<Picture> emoji;
    int emojiPerPack = 12;
    int packsCount = 6;
    std::vector<Picture> meme;
    int memePerPack = 12;
    int memepacksCount = 6;
};

}  // namespace parvanta
