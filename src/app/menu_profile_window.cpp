// The profile window (EditProfileController): the name field, the basic and
// the pro avatars with the pack's buy button, and Save. It opens from the
// player info's edit button and is drawn above it, below the shared dialogs
// (no diamonds, purchase complete) that it opens.
#include "app/menu_builder.h"
#include "app/menu_scene.h"
#include "match/player_info_controller.h"
#include "platform/device.h"
#include "player/local_player.h"
#include "ui/edit_profile_controller.h"
#include "ui/init_menu_script.h"

namespace parvanta::menu_build {

void buildProfileWindow(Engine& engine, InitMenuScript& c) {
    namespace profile = names::profile;
    Element& w = window(engine, names::menu::kWindowEditInfo, "Edit profile");
    c.WindowEditInfo = &w;
    LocalPlayer& me = LocalPlayer::current();
    auto& controller = w.add<EditProfileController>(me, Device::current().prefs());
    text(engine, w, profile::kNameCaption, EditProfileController::kNameLabel);
    controller.changeName = &engine.create(profile::kNameInput, ElementKind::InputField, &w);
    controller.nameProblem = &hidden(text(engine, w, profile::kNameHint, ""));
    text(engine, w, profile::kBasicCaption, "Avatars");
    controller.basicAvatarsGrid = &engine.create(profile::kBasicAvatars, ElementKind::Panel, &w);
    text(engine, w, profile::kProCaption, "Pro avatars");
    EditProfileController* ctl = &controller;
    InitMenuScript* m = &c;
    // The shared dialogs are built after the windows: looked up at the tap.
    controller.packBuyBtn = &button(engine, w, profile::kPackBuyButton, "Unlock the pro avatars", [ctl, m] {
        ctl->noDiamondsDialog = m->dialogNoDiam;
        ctl->purchaseSuccessDialog = m->dialogPurchaseSuccess;
        ctl->proAvatarsUnlock();
    });
    controller.diamondCount = &text(engine, *controller.packBuyBtn, profile::kPackPrice, "");
    controller.proAvatarsGrid = &engine.create(profile::kProAvatars, ElementKind::Panel, &w);
    button(engine, w, profile::kSaveButton, "Save", [ctl] { ctl->save(); });
    controller.PlayerNameMain = c.playerName;
    controller.PlayerAvatarMain = c.playerAvatar;
    // The player info under the window shows the player as saved.
    Element* info = c.WindowPlayerInfo;
    controller.saved = [info, &me] {
        auto* shown = info && info->activeSelf() ? info->get<PlayerInfoController>() : nullptr;
        if (shown) shown->fillData(me.avatar, me.shownName, me.record);
    };
}

}  // namespace parvanta::menu_build
