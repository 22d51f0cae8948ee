// Friendship in an online match: the "Add friend" button of a seat's player
// info, and the dialog that shows another player's request, with the notice
// of a new friendship.
#include "app/match_windows.h"

#include "app/menu_builder.h"
#include "app/menu_scene.h"
#include "ui/friend_request_dialog.h"
#include "ui/friends_seat_button.h"

namespace parvanta {
namespace {

using menu_build::button;
using menu_build::hidden;
using menu_build::text;
namespace friends = names::friends;

void buildAddFriendButton(Engine& engine, MatchController& gui) {
    // Without a player info window there is no button, and the controller's seat hook is left as
    // it was.
    if (!gui.playerInfoWindow) return;
    Element& add = engine.create(friends::kAddFriendButton, ElementKind::Button, gui.playerInfoWindow);
    FriendsSeatButton* seatButton = &add.add<FriendsSeatButton>();
    // The hook keeps a plain pointer to the component, so the button must live as long as the
    // controller can still call it.
    gui.onSeatInfoShown = [seatButton](const std::string& seatId) { seatButton->showFor(seatId); };
}

void buildRequestDialog(Engine& engine, Element& canvas) {
    // The component sits on a node of its own beside the dialog, since the dialog starts hidden
    // and the component has to be there before it is shown.
    Element& listener = engine.create(friends::kRequestListener, ElementKind::Node, &canvas);
    auto& request = listener.add<FriendRequestDialog>();
    Element& d = menu_build::modal(engine, friends::kRequestDialog, "Friend request", &canvas);
    request.dialog = &d;
    request.text = &text(engine, d, friends::kRequestText, "");
    FriendRequestDialog* r = &request;
    button(engine, d, friends::kRequestAccept, "Accept", [r] { r->accept(); });
    button(engine, d, friends::kRequestReject, "Reject", [r] { r->reject(); });
    // A child of the canvas and not of the dialog, so it can be seen while the dialog is closed.
    request.notice = &hidden(text(engine, canvas, friends::kNewFriendNotice, ""));
}

}  // namespace

void buildMatchFriends(Engine& engine, MatchController& gui) {
    buildAddFriendButton(engine, gui);
    // The canvas is the window's parent; a missing window or one without a parent gives no request
    // dialog.
    if (Element* canvas = gui.playerInfoWindow ? gui.playerInfoWindow->parent() : nullptr)
        buildRequestDialog(engine, *canvas);
}

}  // namespace parvanta
