// The profile window: the player's name, and his avatar among the five basic
// ones and the pro avatars, which the pro avatar pack (bought once with
// diamonds) unlocks. The window is built once, when it is first shown, and
// keeps its choice while it lives: shown again, it shows the selection made
// last, saved or not. Saving wears the new name and avatar everywhere at
// once: the record (one write), the menu's header, the nick name on the
// realtime service and the avatar key the other players read when they next
// share a room with him.
//
// Each avatar is a button that a screen reader names ("Pro avatar 3,
// locked") and whose value says whether it is the one chosen.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/element.h"
#include "player/avatar_keys.h"
#include "player/local_player.h"

namespace parvanta {

class EditProfileController : public Behaviour {
public:
    EditProfileController(LocalPlayer& me, Prefs& prefs);

    // Builds the avatar buttons and takes the name and avatar the player
    // wears now.
    void awake() override;

    // An avatar button: chooses `key` when the player owns it; a locked one
    // draws the eye to the pack's buy button instead.
    void clickButton(const std::string& key, Element* frame);
    // The pack's buy button.
    void proAvatarsUnlock();
    // The save button. A name that cannot be worn is refused with the reason
    // beside the name field, and nothing is saved.
    void save();

    const std::string& selectedKey() const { return avatarIndex; }
    bool packOwned() const { return pack_.owned(); }

    // --- set by the window's builder
    Element* changeName = nullptr;  // the name field
    Element* nameProblem = nullptr;  // why a name is refused; hidden otherwise
    Element* diamondCount = nullptr;  // the pack's price
    Element* basicAvatarsGrid = nullptr;  // the basic avatars' buttons are made here
    Element* proAvatarsGrid = nullptr;  // and the pro avatars'
    Element* packBuyBtn = nullptr;
    Element* PlayerNameMain = nullptr;  // the menu's header
    Element* PlayerAvatarMain = nullptr;
    Element* noDiamondsDialog = nullptr;
    Element* purchaseSuccessDialog = nullptr;
    // After a save: whoever shows the player follows.
    std::function<void()> saved;

    std::string avatarIndex;  // the key chosen in the window
    std::vector<Element*> borders;  // every avatar button's selection frame, basic ones first

    // What the name field is called, to a reader and beside it.
    static constexpr const char* kNameLabel = "Your name";

private:
    struct Choice {
        std::string key;
        std::string name;  // as a reader hears it
        Element* button = nullptr;
        Element* frame = nullptr;
    };
    void addChoice(Element& grid, const std::string& elementName, const std::string& spoken, const std::string& key,
                   const Picture& picture);
    // The frames and the buttons' values and names follow the choice and
    // the pack.
    void showChoices();
    void showNameProblem(const std::string& problem);
    void wearName(const std::string& name);
    void hideWindow();

    LocalPlayer& me_;
    ProAvatarPack pack_;
    std::vector<Choice> choices_;
    bool built_ = false;
};

}  // namespace parvanta
