// The pieces the menu scene's builder files share: how a window, a button,
// a text and a not-yet-available button are made, and the parts of the
// scene each file builds. Only src/app/menu_*.cpp include this.
#pragma once

#include <functional>
#include <string>

#include "platform/engine.h"

namespace parvanta {

class InitMenuScript;

namespace menu_build {

Element& hidden(Element& element);
Element& button(Engine& engine, Element& parent, const std::string& name, const std::string& label,
                std::function<void()> onClick);
Element& text(Engine& engine, Element& parent, const std::string& name, const std::string& content);
// A hidden top-level window with its show/hide animation and a title; with
// a close button (named after the window) that plays the hide animation.
Element& window(Engine& engine, const std::string& name, const std::string& title, bool closeButton = true);
// A hidden modal dialog named for a screen reader by `label`, top-level or
// inside `parent`; its builder adds what it says and its buttons.
Element& modal(Engine& engine, const std::string& name, const std::string& label, Element* parent = nullptr);
// A hidden top-level dialog with a message and an OK button that hides it
// (named after the dialog unless named here).
Element& dialog(Engine& engine, const std::string& name, const std::string& message, std::string okButton = {});
// Back on the main page when a table choice hid it (practice against the
// computer hides the page while its table is set up).
void backToMenuPage();

// The parts of the scene, in drawing order (later ones above).
void buildMainPage(Engine& engine, InitMenuScript& menu);
void buildMenuWindows(Engine& engine, InitMenuScript& menu);
// The profile window, over the player info that opens it.
void buildProfileWindow(Engine& engine, InitMenuScript& menu);
void buildStoreWindows(Engine& engine, InitMenuScript& menu);
// The item shop's window (drawn with the store's windows).
void buildItemShopWindow(Engine& engine, InitMenuScript& menu);
void buildMenuDialogs(Engine& engine, InitMenuScript& menu);
void buildLeaderboardWindow(Engine& engine, InitMenuScript& menu);
// The fortune wheel's window (drawn with the store's windows) and, once the
// dialogs it opens exist, its controller.
void buildFortuneWheelWindow(Engine& engine, InitMenuScript& menu);
void startFortuneWheel(Engine& engine, InitMenuScript& menu);
// The friends list and the invitation dialog, above every other window.
void buildFriendsWindows(Engine& engine, InitMenuScript& menu);

}  // namespace menu_build
}  // namespace parvanta
