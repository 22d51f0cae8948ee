#include "app/menu_scene.h"

#include "online/control_avatars.h"
#include "online/set_my_data.h"

namespace parvanta {
namespace {

namespace lobby = names::lobby;

Element& hidden(Element& element) {
    element.setActive(false);
    return element;
}

void buildLobbyScreen(Engine& engine) {
    Element& controller = engine.create(lobby::kController);
    Element& canvas = hidden(engine.create(lobby::kCanvas, ElementKind::Panel));
    auto& screen = controller.add<ControlAvatars>();
    auto& opener = controller.add<SetMyData>();

    opener.avatar = &engine.create(lobby::kMyAvatar, ElementKind::Image, &canvas);
    opener.Title2Plyr = &engine.create(lobby::kTitle2Plyr, ElementKind::Text, &canvas);
    opener.Title2Plyr->text = "2 Players";
    opener.Title4Plyr = &engine.create(lobby::kTitle4Plyr, ElementKind::Text, &canvas);
    opener.Title4Plyr->text = "4 Players";
    opener.TitlePrivate = &engine.create(lobby::kTitlePrivate, ElementKind::Text, &canvas);
    opener.TitlePrivate->text = "Private Room";
    opener.backButton = &hidden(engine.create(lobby::kBackButton, ElementKind::Button, &canvas));
    opener.controlAvatars = &screen;
    opener.matchCanvas = &canvas;

    screen.matchPlayersCanvas = &canvas;
    screen.clientObj = &engine.create(lobby::kClientObj, ElementKind::Panel, &canvas);
    screen.clientLoadingText = &engine.create(lobby::kClientLoadingText, ElementKind::Text, screen.clientObj);
    screen.RoomIDObject = &hidden(engine.create(lobby::kRoomIDObject, ElementKind::Panel, &canvas));
    screen.RoomIDText = &engine.create(lobby::kRoomIDText, ElementKind::Text, screen.RoomIDObject);
    Element& share = engine.create(lobby::kShareButton, ElementKind::Button, screen.RoomIDObject);
    screen.CancelButton = &hidden(engine.create(lobby::kCancelButton, ElementKind::Button, &canvas));
    screen.startButtonPrivate = &engine.create(lobby::kStartButtonPrivate, ElementKind::Button, &canvas);
    screen.FailedToJoinRoomWindow = &hidden(engine.create(lobby::kFailedToJoinRoomWindow, ElementKind::Panel, &canvas));
    for (int i = 0; i < 3; ++i) {
        screen.OppoProgressBar[i] = &engine.create(lobby::oppoProgressBar(i), ElementKind::Image, &canvas);
        screen.OppoAvatar[i] = &hidden(engine.create(lobby::oppoAvatar(i), ElementKind::Panel, &canvas));
        screen.OppoAvatarImage[i] = &engine.create(lobby::oppoAvatarImage(i), ElementKind::Image, screen.OppoAvatar[i]);
        screen.InviteToJoinButtons[i] = &hidden(engine.create(lobby::inviteButton(i), ElementKind::Button, &canvas));
    }

    // Leaving the lobby, by either button, closes the screen as well.
    ControlAvatars* lobbyScreen = &screen;
    Element* canvasPtr = &canvas;
    auto leave = [lobbyScreen, canvasPtr] {
        lobbyScreen->CancelWaitingForPlayer();
        canvasPtr->setActive(false);
    };
    opener.backButton->onClick = leave;
    screen.CancelButton->onClick = leave;
    screen.startButtonPrivate->onClick = [lobbyScreen] { lobbyScreen->StartGamePrivate(); };
    share.onClick = [lobbyScreen] { lobbyScreen->ShareCode(); };
}

}  // namespace

void buildMenuScene(Engine& engine) { buildLobbyScreen(engine); }

}  // namespace parvanta
