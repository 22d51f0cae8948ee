/*
 * Builds the main menu scene as a tree of engine elements and hands the controllers raw pointers
 * to the widgets they drive. Taps run through small handlers that call the setup, join-code or
 * lobby controller, which share one NextTable as the description of the table being arranged. The
 * build order matters: later builders place buttons in panels made earlier or look elements up by
 * name. Handlers keep plain pointers, so elements and controllers must live as long as the buttons
 * that use them.
 */
#include "app/menu_scene.h"
#include "online/online_links.h"

#include "app/menu_builder.h"
#include "ui/lobby_screen.h"
#include "ui/join_code_dialog.h"
#include "ui/game_setup_controller.h"
#include "ui/lobby_opener.h"
#include "platform/device.h"
#include "platform/realtime.h"
#include "online/next_table.h"
#include "player/local_player.h"
#include "player/static_strings.h"
#include "player/video_advert.h"
#include "ui/init_menu_script.h"

namespace parvanta {
namespace {

using namespace menu_build;
namespace lobby = names::lobby;
namespace setup = names::setup;
namespace joinCode = names::joinCode;
namespace dialogs = names::dialogs;

// Returns the controller instead of the screen because the join dialog needs both the controller
// and its privateRoomJoin panel. buildMenuScene gets back to the screen through element().
GameSetupController& buildSetupScreen(Engine& engine) {
    Element& screen = hidden(engine.create(setup::kScreen, ElementKind::Panel));
    auto& controller = screen.add<GameSetupController>(NextTable::current(), LocalPlayer::current());
    controller.TitleTwoPlayer = &engine.create(setup::kTitleTwoPlayer, ElementKind::Text, &screen);
    controller.TitleTwoPlayer->text = "2 Players";
    controller.TitleFourPlayer = &engine.create(setup::kTitleFourPlayer, ElementKind::Text, &screen);
    controller.TitleFourPlayer->text = "4 Players";
    controller.TitlePrivate = &engine.create(setup::kTitlePrivate, ElementKind::Text, &screen);
    controller.TitlePrivate->text = "Private Room";

    const char* const modeLabels[] = {"Classic", "Quick", "Master"};
    for (int i = 0; i < 3; ++i) {
        Element& toggle = engine.create(setup::modeToggle(i), ElementKind::Toggle, &screen);
        toggle.text = modeLabels[i];
        // The start values are 1, 0, 0, so the group begins with exactly one mode chosen, Classic.
        toggle.value = i == 0 ? 1 : 0;
        controller.Toggles[static_cast<std::size_t>(i)] = &toggle.add<ModeToggle>();
    }
    // Needs a second pass, since it dereferences entries that the loop above has just filled.
    // Toggle 0 gets 1 and 2 in its group, toggle 1 gets 0 and 2, toggle 2 gets 0 and 1; a toggle
    // is not listed in its own group.
    for (ModeToggle* toggle : controller.Toggles)
        for (ModeToggle* other : controller.Toggles)
            if (other != toggle) toggle->group.push_back(other);

    GameSetupController* c = &controller;
    controller.MinusButton = &button(engine, screen, setup::kMinusButton, "-", [c] { c->decreaseBid(); });
    controller.bidText = &engine.create(setup::kBidText, ElementKind::Text, &screen);
    // Sets only the label's first text; the bid itself is not touched here.
    controller.bidText->text = std::string(StaticStrings::bidValuesStrings[0]);
    controller.PlusButton = &button(engine, screen, setup::kPlusButton, "+", [c] { c->increaseBid(); });
    // The table type is read at the tap, not at build time, because this one screen serves public,
    // practice and private tables. The create choice has to be recorded before startGame runs.
    button(engine, screen, setup::kStartButton, "Play", [c] {
        // For a private table this is the create choice.
        if (NextTable::current().type == MyGameType::Private) c->setCreatedPrivateRoom();
        c->startGame();
    });
    button(engine, screen, setup::kCloseButton, "Close", [c] {
        c->hideThisScreen();
        backToMenuPage();
    });
    // Left empty here: buildJoinByCodeDialog puts its opening button inside, so that button
    // appears only once this panel is activated.
    controller.privateRoomJoin = &hidden(engine.create(setup::kPrivateRoomJoin, ElementKind::Panel, &screen));
    return controller;
}

// Must run after buildSetupScreen, because it dereferences the privateRoomJoin panel made there.
// The controller's failedDialog stays unset until buildSharedDialogs fills it.
void buildJoinByCodeDialog(Engine& engine, GameSetupController& setupScreen) {
    Element& dialog = hidden(engine.create(joinCode::kDialog, ElementKind::Panel));
    dialog.role = ElementRole::Dialog;
    dialog.label = "Join by code";
    auto& controller = dialog.add<JoinCodeDialog>(NextTable::current());
    controller.GameConfiguration = &setupScreen;
    controller.inputField = &engine.create(joinCode::kInput, ElementKind::InputField, &dialog);
    controller.inputField->label = "Room code, six digits";
    controller.inputField->role = ElementRole::DigitsField;
    JoinCodeDialog* typed = &controller;
    controller.inputField->onEdit = [typed] { typed->onValueChanged(); };
    controller.confirmationText = &hidden(engine.create(joinCode::kHint, ElementKind::Text, &dialog));
    controller.confirmationText->text = "Enter the six-digit code";
    JoinCodeDialog* c = &controller;
    controller.joinButton = &button(engine, dialog, joinCode::kJoinButton, "Join", [c] { c->joinByRoomId(); });
    Element* dialogPtr = &dialog;
    // Hides the dialog and nothing more; this handler clears neither the typed code nor the hint.
    button(engine, dialog, joinCode::kCloseButton, "Close", [dialogPtr] { dialogPtr->setActive(false); });
    Element* joinArea = setupScreen.privateRoomJoin;
    button(engine, *joinArea, setup::kJoinByCodeButton, "Join by code", [dialogPtr] { dialogPtr->setActive(true); });
}

// Uses two separate root elements: the controller element holds both components and stays active,
// while the canvas with the widgets starts hidden. LobbyOpener and LobbyScreen point at the same
// canvas and the same table, so a change to either is seen by both.
void buildLobbyScreen(Engine& engine) {
    Element& controller = engine.create(lobby::kController);
    Element& canvas = hidden(engine.create(lobby::kCanvas, ElementKind::Panel));
    NextTable& table = NextTable::current();
    auto& screen = controller.add<LobbyScreen>(table);
    auto& opener = controller.add<LobbyOpener>(table, LocalPlayer::current());

    opener.avatar = &engine.create(lobby::kMyAvatar, ElementKind::Image, &canvas);
    opener.TitleTwoPlayer = &engine.create(lobby::kTitleTwoPlayer, ElementKind::Text, &canvas);
    opener.TitleTwoPlayer->text = "2 Players";
    opener.TitleFourPlayer = &engine.create(lobby::kTitleFourPlayer, ElementKind::Text, &canvas);
    opener.TitleFourPlayer->text = "4 Players";
    opener.TitlePrivate = &engine.create(lobby::kTitlePrivate, ElementKind::Text, &canvas);
    opener.TitlePrivate->text = "Private Room";
    opener.backButton = &hidden(engine.create(lobby::kBackButton, ElementKind::Button, &canvas));
    opener.backButton->text = "Back";
    opener.lobbyScreen = &screen;
    opener.matchCanvas = &canvas;

    screen.matchPlayersCanvas = &canvas;
    screen.clientObj = &engine.create(lobby::kClientObj, ElementKind::Panel, &canvas);
    screen.clientLoadingText = &engine.create(lobby::kClientLoadingText, ElementKind::Text, screen.clientObj);
    // The code text and the Share button are children of this panel, so one activation shows all
    // of it.
    screen.RoomIDObject = &hidden(engine.create(lobby::kRoomIDObject, ElementKind::Panel, &canvas));
    screen.RoomIDText = &engine.create(lobby::kRoomIDText, ElementKind::Text, screen.RoomIDObject);
    Element& share = engine.create(lobby::kShareButton, ElementKind::Button, screen.RoomIDObject);
    share.text = "Share";
    screen.CancelButton = &hidden(engine.create(lobby::kCancelButton, ElementKind::Button, &canvas));
    screen.CancelButton->text = "Cancel";
    screen.startButtonPrivate = &engine.create(lobby::kStartButtonPrivate, ElementKind::Button, &canvas);
    screen.startButtonPrivate->text = "Start";
    screen.FailedToJoinRoomWindow = &hidden(engine.create(lobby::kFailedToJoinRoomWindow, ElementKind::Panel, &canvas));
    screen.FailedToJoinRoomWindow->text = "Could not join the room.";
    // Three slots are enough for the largest table, four seats less the local player. The avatar
    // image is a child of the hidden avatar panel and appears with it, whereas the progress bar
    // sits on the canvas and shows independently.
    for (int i = 0; i < 3; ++i) {
        screen.OppoProgressBar[i] = &engine.create(lobby::oppoProgressBar(i), ElementKind::Image, &canvas);
        screen.OppoAvatar[i] = &hidden(engine.create(lobby::oppoAvatar(i), ElementKind::Panel, &canvas));
        screen.OppoAvatarImage[i] = &engine.create(lobby::oppoAvatarImage(i), ElementKind::Image, screen.OppoAvatar[i]);
        // The friends list, to invite a friend into this room.
        screen.InviteToJoinButtons[i] = &hidden(engine.create(lobby::inviteButton(i), ElementKind::Button, &canvas));
        screen.InviteToJoinButtons[i]->text = "Invite";
        screen.InviteToJoinButtons[i]->label = "Invite a friend";
        // The friends window is built after the lobby, so it is looked up at the tap. If it is not
        // found, the tap does nothing.
        screen.InviteToJoinButtons[i]->onClick = [&engine] {
            if (Element* friendsList = engine.find(names::friends::kWindow)) friendsList->setActive(true);
        };
    }

    // Leaving the lobby, by either button, closes the screen as well.
    LobbyScreen* lobbyScreen = &screen;
    Element* canvasPtr = &canvas;
    // One handler is copied to both buttons, so they cannot drift apart. The wait is cancelled
    // first, then the canvas is hidden and the menu page comes back.
    auto leave = [lobbyScreen, canvasPtr] {
        lobbyScreen->cancelWaitingForPlayer();
        canvasPtr->setActive(false);
        backToMenuPage();
    };
    opener.backButton->onClick = leave;
    screen.CancelButton->onClick = leave;
    screen.startButtonPrivate->onClick = [lobbyScreen] { lobbyScreen->startGamePrivate(); };
    share.onClick = [lobbyScreen] { lobbyScreen->shareCode(); };
}


// The failure dialog of the join by code, and the no-coins dialog; drawn above
// the menu's screens. Returns the no-coins dialog.
Element& buildSharedDialogs(Engine& engine, JoinCodeDialog& joinDialog) {
    Element& failed = hidden(engine.create(joinCode::kFailedDialog, ElementKind::Panel));
    failed.text = "Could not join the room. Check the code and try again.";
    failed.role = ElementRole::Dialog;
    failed.label = "Could not join the room";
    // Completes the join dialog, which was built before this failure dialog existed.
    joinDialog.failedDialog = &failed;
    Element* failedPtr = &failed;
    button(engine, failed, joinCode::kFailedOkButton, "OK", [failedPtr] {
        failedPtr->setActive(false);
        // The lobby opened while the join was under way; without a room it
        // has nothing to wait for.
        const RealtimeClient* client = Device::current().find<RealtimeClient>();
        LobbyView* lobbyScreen = OnlineLinks::current().lobby;
        // A missing client counts as being outside a room. A client that is in a room keeps its
        // lobby open, and with no lobby registered only the dialog closes.
        if ((!client || !client->inRoom()) && lobbyScreen) lobbyScreen->close();
    });
    return dialog(engine, dialogs::kNoCoins, "Not enough coins", dialogs::kNoCoinsOkButton);
}

}  // namespace

void buildMenuScene(Engine& engine) {
    // Kept from the first menu on: it starts the video-ad service, and the
    // match leaves through its video.
    VideoAdvert::ensureOn(engine);
    // The controller reads its fields when it is created: its element is
    // activated once every widget it names exists.
    Element& holder = hidden(engine.create(names::menu::kController));
    InitMenuScript& menu = holder.add<InitMenuScript>(NextTable::current(), LocalPlayer::current());

    // Builders fill the menu's fields as they go, and some copy fields set earlier:
    // buildProfileWindow takes playerName, playerAvatar and WindowPlayerInfo at build time, so
    // assigning them later would not reach the profile window.
    buildMainPage(engine, menu);
    buildMenuWindows(engine, menu);
    GameSetupController& setupScreen = buildSetupScreen(engine);
    menu.GameConfigurationScreen = &setupScreen.element();
    // Lookups by name like this one work only after the builder that creates the element has run,
    // so each stays below its builder.
    menu.SetupCloseButton = engine.find(setup::kCloseButton);
    buildJoinByCodeDialog(engine, setupScreen);
    menu.WindowJoinByCode = engine.find(joinCode::kDialog);
    buildLobbyScreen(engine);
    menu.matchPlayer = engine.find(lobby::kController);
    menu.MatchPlayersCanvas = engine.find(lobby::kCanvas);
    buildStoreWindows(engine, menu);
    buildLeaderboardWindow(engine, menu);
    // Neither lookup is checked for null, so buildJoinByCodeDialog must already have run.
    auto* joinDialog = engine.find(joinCode::kDialog)->get<JoinCodeDialog>();
    menu.dialogNoCoins = &buildSharedDialogs(engine, *joinDialog);
    // Creates the purchase dialogs after the windows that open them, which is why the profile
    // window's buy handler reads their pointers from the menu at the tap.
    buildMenuDialogs(engine, menu);
    buildFriendsWindows(engine, menu);
    startFortuneWheel(engine, menu);

    // Has to stay last: a builder moved below it would set fields the controller has already read.
    holder.setActive(true);
}

}  // namespace parvanta
