/*
 * Fills the match screen's windows, which the controller already holds, with text, buttons and the
 * names a screen reader gives them. Each window is optional: a null one is skipped and the rest
 * are still filled. Buttons act straight on their window or on the controller through captured
 * pointers, so both must outlive the buttons. Nothing is created twice only as long as the filling
 * runs once per controller.
 */
#include "app/match_windows.h"

#include <string>

#include "app/menu_builder.h"
#include "app/player_info_window.h"

namespace parvanta {
namespace {

using menu_build::button;
using menu_build::text;

// The pieces join into one string, so the space at the end of a piece is what separates the
// sentences.
const char* const kCommonRules =
    "Roll a 6 to bring a pawn out of the yard. A 6, a capture or a pawn reaching home gives another roll; "
    "the third 6 in a row is lost. Land exactly on a pawn of another seat to send it back to its yard; "
    "the start and star squares are safe.";

const char* const kClassicRules = "Classic: bring all four pawns home first.";
const char* const kQuickRules =
    "Quick: the first pawn home finishes your race. Your home column stays locked until you capture a pawn.";
const char* const kMasterRules =
    "Master: bring all four pawns home. Your home column stays locked until you capture. Two of your pawns "
    "together form a joint that no pawn may pass; only a joint can capture a joint.";

// A window of the match is a modal dialog named by its title.
void asDialog(Element* window, const std::string& label) {
    // Accepting null here lets the caller pass each window without a check of its own.
    if (!window) return;
    window->role = ElementRole::Dialog;
    window->label = label;
}

// Every window closes by its own button, named after it.
void closeButton(Engine& engine, Element& window, const std::string& label = "Close") {
    // The element's address is captured, not a copy; the button is the window's child and hides
    // its own parent.
    Element* w = &window;
    button(engine, window, window.name() + "CloseButton", label, [w] { w->setActive(false); });
}

void rulesPanel(Engine& engine, Element* panel, const char* title, const char* modeRules) {
    if (!panel) return;
    asDialog(panel, std::string("Rules: ") + title);
    // Element names grow from the panel's own name: a panel "X" gets XTitle, XMode, XText and
    // XCloseButton, which keeps the three panels' elements apart.
    text(engine, *panel, panel->name() + "Title", title);
    text(engine, *panel, panel->name() + "Mode", modeRules);
    text(engine, *panel, panel->name() + "Text", kCommonRules);
    closeButton(engine, *panel);
}

}  // namespace

void fillMatchWindows(Engine& engine, MatchController& gui) {
    rulesPanel(engine, gui.gameInfoClassic, "Classic", kClassicRules);
    rulesPanel(engine, gui.gameInfoQuick, "Quick", kQuickRules);
    rulesPanel(engine, gui.gameInfoMaster, "Master", kMasterRules);

    asDialog(gui.pauseMenu, "Paused");
    asDialog(gui.standings().tipPanel, "You have finished");
    asDialog(gui.playerInfoWindow, "Player");
    asDialog(gui.chatWindow, "Chat");
    asDialog(gui.standings().leaveWindow, "Leave the match?");
    asDialog(gui.standings().resultsPanel, "Results");
    if (Element* pause = gui.pauseMenu) {
        text(engine, *pause, "PauseMenuTitle", "Paused");
        MatchController* g = &gui;
        button(engine, *pause, "PauseLeaveButton", "Leave the match", [g, pause] {
            // The pause menu is hidden first, so it does not stay open over whatever leaveClicked
            // brings up.
            pause->setActive(false);
            g->standings().leaveClicked(0);
        });
        // Only the label differs here: the button is still named after the window with CloseButton
        // added, and it just hides the menu.
        closeButton(engine, *pause, "Resume");
    }
    if (Element* tip = gui.standings().tipPanel) {
        text(engine, *tip, "TIPText", "You have finished. The others play on: watch them, or leave to see the results.");
        closeButton(engine, *tip);
    }
    if (Element* info = gui.playerInfoWindow) {
        // The controller keeps a pointer to the content so it can fill it for the seat being
        // shown.
        gui.playerInfo = &buildPlayerInfoContent(engine, *info);
        closeButton(engine, *info);
    }
    // Runs after the info window's content and close button, so the friend button is created as a
    // later child of that window.
    buildMatchFriends(engine, gui);
    if (Element* chat = gui.chatWindow) closeButton(engine, *chat);
}

}  // namespace parvanta
