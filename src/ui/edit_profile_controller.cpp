/*
 * Keeps the avatar key chosen in the window apart from what the player wears until save. awake
 * fills the name field and makes the avatar buttons through addChoice; a press reaches
 * clickButton, which changes avatarIndex, and showChoices redraws the choices from that key and
 * the pack's ownership. save checks the name first, then writes name and key to the record,
 * carries them to me_, the header and the online side, and finally hides the window and calls
 * saved.
 */
#include "ui/edit_profile_controller.h"

#include "online/online_links.h"
#include "online/online_session.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/realtime.h"
#include "player/analytics_log.h"
#include "player/player_name.h"
#include "player/static_game_variables.h"
#include "player/static_strings.h"
#include "ui/window_transition_controller.h"

namespace parvanta {

EditProfileController::EditProfileController(LocalPlayer& me, Prefs& prefs)
    : me_(me), pack_(me.wallet, me.record, prefs) {
    skipFrames();
}

void EditProfileController::awake() {
    // A repeated call would otherwise add a second set of buttons to the grids and overwrite an
    // unsaved choice.
    if (built_) return;
    built_ = true;
    avatarIndex = me_.record.getAvatarIndex();
    if (changeName) {
        changeName->text = me_.shownName;
        changeName->label = kNameLabel;
        Element* problem = nameProblem;
        // The handler copies both pointers; only problem needs a null check there, since this
        // branch already has a name field.
        Element* field = changeName;
        // A refusal stands until the name is changed.
        changeName->onEdit = [problem, field] {
            if (problem) problem->setActive(false);
            field->label = kNameLabel;
        };
    }
    if (diamondCount) diamondCount->text = std::to_string(StaticStrings::proAvatrPckDiamonds);
    // No social login exists here, so there is no "fb" button to add.
    const StaticGameVariablesController* pictures = StaticGameVariablesController::find();
    if (!pictures) logWarning("Profile: no picture tables; the avatars show no pictures");
    // Gives an empty Picture when the table is missing or too short, so basic avatars get their
    // buttons even without pictures; with 3 pictures, n = 3 yields the empty one.
    const auto pictureOf = [](const std::vector<Picture>* table, int n) {
        return table && n < static_cast<int>(table->size()) ? (*table)[static_cast<std::size_t>(n)] : Picture();
    };
    if (basicAvatarsGrid)
        for (int n = 0; n < kBasicAvatarChoices; ++n)
            addChoice(*basicAvatarsGrid, "BasicAvatar" + std::to_string(n), "Basic avatar " + std::to_string(n + 1),
                      basicAvatarKey(n), pictureOf(pictures ? &pictures->basicAvatars : nullptr, n));
    // Pro avatars get one button per picture in the table, so without tables the pro grid gets
    // none.
    const int pros = pictures ? static_cast<int>(pictures->proAvatars.size()) : 0;
    if (proAvatarsGrid)
        for (int n = 0; n < pros; ++n)
            addChoice(*proAvatarsGrid, "ProAvatar" + std::to_string(n), "Pro avatar " + std::to_string(n + 1),
                      proAvatarKey(n), pictures->proAvatars[static_cast<std::size_t>(n)]);
    showChoices();
}

void EditProfileController::addChoice(Element& grid, const std::string& elementName, const std::string& spoken,
                                      const std::string& key, const Picture& picture) {
    Engine& e = engine();
    Element& button = e.create(elementName, ElementKind::Toggle, &grid);
    Element& avatar = e.create(elementName + "Picture", ElementKind::Image, &button);
    avatar.image = picture;
    Element& frame = e.create(elementName + "Frame", ElementKind::Image, &button);
    Element* framePtr = &frame;
    // key is captured by value, since the reference parameter need not outlast addChoice.
    button.onClick = [this, key, framePtr] { clickButton(key, framePtr); };
    borders.push_back(&frame);
    choices_.push_back(Choice{key, spoken, &button, &frame});
}

void EditProfileController::showChoices() {
    const bool owned = pack_.owned();
    if (packBuyBtn) packBuyBtn->setActive(!owned);
    for (const Choice& choice : choices_) {
        const bool chosen = choice.key == avatarIndex;
        // The label below is joined afresh from choice.name, so ", locked" disappears at the first
        // redraw after an unlock.
        const bool locked = !owned && keyNeedsProAvatarPack(choice.key);
        choice.frame->setActive(chosen);
        choice.button->value = chosen ? 1 : 0;
        choice.button->label = choice.name + (locked ? ", locked" : "");
    }
}

void EditProfileController::clickButton(const std::string& key, Element* frame) {
    // Returns before avatarIndex changes, so a locked avatar does not become the choice that save
    // writes.
    if (keyNeedsProAvatarPack(key) && !pack_.owned()) {
        logInfo("packk");
        if (packBuyBtn) engine().playAnimation(this, *packBuyBtn, "play");
        return;
    }
    avatarIndex = key;
    // Clears the frames before setting one, so that two never look chosen; showChoices then sets
    // them again by key, so the key has the last word.
    for (Element* border : borders) border->setActive(false);
    if (frame) frame->setActive(true);
    showChoices();
}

void EditProfileController::proAvatarsUnlock() {
    switch (pack_.unlock()) {
        // A pack already owned still leads to showChoices, which hides the buy button and drops
        // the locked marks; a shortage of diamonds returns early instead.
        case ProAvatarPack::Unlock::AlreadyOwned: break;
        case ProAvatarPack::Unlock::ShortOfDiamonds:
            if (noDiamondsDialog) noDiamondsDialog->setActive(true);
            return;
        case ProAvatarPack::Unlock::Unlocked:
            if (purchaseSuccessDialog) purchaseSuccessDialog->setActive(true);
            break;
    }
    showChoices();
}

void EditProfileController::showNameProblem(const std::string& problem) {
    if (nameProblem) {
        nameProblem->text = problem;
        nameProblem->setActive(true);
    }
    // The reason joins the label too, as "Your name: " and the problem, until onEdit restores the
    // plain label.
    if (changeName) changeName->label = std::string(kNameLabel) + ": " + problem;
}

void EditProfileController::save() {
    // Without a name field, the name worn now is checked and saved instead.
    const std::string name = typedPlayerName(changeName ? changeName->text : me_.shownName);
    // The check comes before any write, so a refusal leaves the record, the avatar and the header
    // as they were and the window open.
    if (const std::string problem = playerNameProblem(name); !problem.empty()) {
        logWarning("Profile: the name \"" + name + "\" is refused (" + problem + "); nothing is saved");
        showNameProblem(problem);
        return;
    }
    Device::current().state<AnalyticsLog>().logEvent("profileChangeSave");
    StringDictionary update;
    update.set(MyPlayerData::AvatarIndexKey, avatarIndex);
    update.set(MyPlayerData::PlayerName, name);
    me_.record.updateUserData(update);
    if (changeName) changeName->text = name;
    // "fb" would be a social login's picture, which this system has not.
    me_.avatar = avatarIndex == "fb" ? Picture() : me_.record.getAvatarSprite(avatarIndex);
    if (PlayerAvatarMain) PlayerAvatarMain->image = me_.avatar;
    wearName(name);
    logInfo("avatarIndex_" + avatarIndex);
    me_.setAvatarProperty(avatarIndex);
    hideWindow();
    // Called last, so the listener finds the record, me_ and the header already updated.
    if (saved) saved();
}

void EditProfileController::wearName(const std::string& name) {
    me_.shownName = name;
    if (PlayerNameMain) PlayerNameMain->text = name;
    // The session wears it as the nick name of every room it asks for; with
    // no session (a device without one) the client alone.
    if (OnlineSession* session = OnlineLinks::current().session) session->wearPlayerName(name);
    else if (RealtimeClient* client = Device::current().find<RealtimeClient>()) client->setNickName(name);
}

void EditProfileController::hideWindow() {
    if (auto* transition = element().get<WindowTransitionController>()) transition->hideScreen();
    else element().setActive(false);
}

}  // namespace parvanta
