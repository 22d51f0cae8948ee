// The menu's friends list with its removal question, and the invitation
// dialog a friend's challenge opens.
#include "app/menu_builder.h"
#include "app/menu_scene.h"
#include "online/next_table.h"
#include "player/local_player.h"
#include "ui/friends_window.h"
#include "ui/init_menu_script.h"
#include "ui/invitation_dialog.h"

namespace parvanta::menu_build {
namespace {

namespace friends = names::friends;

void buildRemoveQuestion(Engine& engine, Element& window, FriendsWindow& list) {
    // A child of the friends window, so it is hidden with it.
    Element& ask = modal(engine, friends::kConfirmDialog, "Remove a friend?", &window);
    list.confirmDialog = &ask;
    // Left empty here; the list component fills it through this pointer when it asks about a
    // friend.
    list.confirmText = &text(engine, ask, friends::kConfirmText, "");
    FriendsWindow* l = &list;
    // The answer goes to the list component, which knows whom the question is about; the button
    // carries no friend of its own.
    button(engine, ask, friends::kConfirmButton, "Remove", [l] { l->confirmRemove(); });
    Element* askPtr = &ask;
    // Cancel only hides the question and tells the list component nothing.
    button(engine, ask, friends::kCancelButton, "Cancel", [askPtr] { askPtr->setActive(false); });
}

void buildFriendsList(Engine& engine, InitMenuScript& menu) {
    Element& w = window(engine, friends::kWindow, "Friends");
    menu.WindowFriends = &w;
    // The table and player are looked up once, while building, so the window is bound to the
    // device that is current at that moment.
    auto& list = w.add<FriendsWindow>(NextTable::current(), LocalPlayer::current());
    list.filterInput = &engine.create(friends::kFilter, ElementKind::InputField, &w);
    list.filterInput->label = "Find a friend by name";
    FriendsWindow* l = &list;
    // Filters on edits of the field, with no search button; the component reads the text through
    // filterInput, set above.
    list.filterInput->onEdit = [l] { l->filterFriends(); };
    list.statusText = &text(engine, w, friends::kStatus, "");
    list.statusText->role = ElementRole::Status;
    list.notice = &text(engine, w, friends::kNotice, "");
    list.notice->role = ElementRole::Status;
    list.list = &engine.create(friends::kList, ElementKind::Panel, &w);
    // Comes after the list panel, so the question is created last and drawn above it.
    buildRemoveQuestion(engine, w, list);
}

void buildInvitationDialog(Engine& engine) {
    // A top-level node apart from the dialog: the dialog starts hidden, and the component that
    // opens it must not be hidden with it.
    Element& listener = engine.create(friends::kInvitationListener);
    auto& invitation = listener.add<InvitationDialog>(NextTable::current(), LocalPlayer::current());
    Element& d = modal(engine, friends::kInvitationDialog, "Invitation to a private room");
    invitation.dialog = &d;
    // This and the fee text start empty because they depend on the invitation that arrives.
    invitation.text = &text(engine, d, friends::kInvitationText, "");
    invitation.payoutCoinsText = &text(engine, d, friends::kInvitationFee, "");
    InvitationDialog* i = &invitation;
    // The button pointers are kept as well, so the component can reach the buttons and not just be
    // called by them.
    invitation.acceptButton = &button(engine, d, friends::kInvitationAccept, "Accept", [i] { i->accept(); });
    invitation.rejectButton = &button(engine, d, friends::kInvitationReject, "Reject", [i] { i->reject(); });
    // Looked up by name and not created here, so the join-by-code dialogs must already be built
    // when this runs; otherwise the lookup finds nothing.
    invitation.failedDialog = engine.find(names::joinCode::kFailedDialog);
}

}  // namespace

// The invitation is built second, so it is drawn above an open friends list.
void buildFriendsWindows(Engine& engine, InitMenuScript& menu) {
    buildFriendsList(engine, menu);
    buildInvitationDialog(engine);
}

}  // namespace parvanta::menu_build
