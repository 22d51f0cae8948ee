/*
 * Fills the picture tables with generated names and finds the kept element that carries them on
 * the current device.
 */
#include "player/static_game_variables.h"

#include <string>

#include "platform/device.h"

namespace parvanta {

StaticGameVariablesController* StaticGameVariablesController::find() {
    Element* container = Device::current().engine().find(kObjectName);
    return container ? container->get<StaticGameVariablesController>() : nullptr;
}

void StaticGameVariablesController::awake() {
    auto numbered = [](const std::string& prefix, int count) {
        std::vector<Picture> pictures;
        for (int i = 0; i < count; ++i) pictures.push_back(prefix + std::to_string(i));
        return pictures;
    };
    // A table that already has entries is left alone, so pictures set before awake win.
    if (basicAvatars.empty()) basicAvatars = numbered("avatar/basic/", 16);
    if (proAvatars.empty()) proAvatars = numbered("avatar/pro/", 16);
    if (computerAvatar.empty()) computerAvatar = "avatar/computer";
    // The default counts, 12 per pack and 6 packs, give 72 names: emoji/0 to emoji/71.
    if (emoji.empty()) emoji = numbered("emoji/", emojiPerPack * packsCount);
    if (meme.empty()) meme = numbered("meme/", memePerPack * memepacksCount);
}

}  // namespace parvanta
