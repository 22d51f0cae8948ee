/*
 * Answers the buttons of the start-up screen's account dialogs. guestLogin is the one action that
 * reaches the online session; the others open, swap or close dialogs or show a fixed text. The
 * dialogs share no state beyond their elements, and a message stays visible until its dialog's
 * close method clears it.
 */
#include "ui/login_front.h"

#include <string>

#include "online/online_links.h"
#include "online/online_session.h"
#include "platform/log.h"

namespace parvanta {
namespace {

void show(Element* element, bool shown) {
    if (element) element->setActive(shown);
}

void say(Element* message, const char* text) {
    if (!message) return;
    message->text = text;
    message->setActive(true);
}

// Clears the dialog's fields, hides its message and the dialog.
void closeDialog(Element* dialog, std::initializer_list<Element*> fields, Element* message) {
    // Typed text, passwords included, is emptied here, so reopening the dialog starts with blank
    // fields. Fields that are not connected are skipped.
    for (Element* field : fields)
        if (field) field->text.clear();
    if (message) {
        message->text.clear();
        message->setActive(false);
    }
    show(dialog, false);
}

}  // namespace

void LoginFront::guestLogin() {
    OnlineSession* session = OnlineLinks::current().session;
    if (!session) {
        logError("Guest login: there is no connection object");
        return;
    }
    // The start-up logs a returning player in by itself: a second login
    // would open a second connection for the same player.
    if (!session->guest.playerId.empty()) {
        logInfo("Guest login: already logged in");
        return;
    }
    session->login();
}

void LoginFront::socialLogin() {
    std::string asked;
    for (std::string_view permission : kSocialPermissions) {
        // The comma goes before each item except the first, giving
        // "public_profile,email,user_friends". The list is only logged.
        if (!asked.empty()) asked += ',';
        asked += permission;
    }
    logInfo("Social login not available (would ask for " + asked + ")");
    say(notice, kNoSocialLoginText);
}

void LoginFront::idLoginButtonPressed() { show(idLoginDialog, true); }

// The typed e-mail and password are not read; the answer is the same whatever they hold.
void LoginFront::idLogin() { say(loginInvalidEmailorPassword, kNoAccountsText); }

void LoginFront::showRegisterDialog() {
    // Hiding the login dialog this way keeps its typed text and message, because only
    // closeLoginDialog clears them.
    show(idLoginDialog, false);
    show(idRegisterDialog, true);
}

void LoginFront::registerAccount() { say(registerInvalidInput, kNoAccountsText); }

void LoginFront::showForgetPasswordDialog() {
    show(forgetPasswordDialog, true);
    show(idLoginDialog, false);
}

void LoginFront::resetPassword() { say(resetPasswordInformationText, kNoAccountsText); }

void LoginFront::closeLoginDialog() {
    closeDialog(idLoginDialog, {loginEmail, loginPassword}, loginInvalidEmailorPassword);
}

void LoginFront::closeRegisterDialog() {
    // Closing this dialog does not bring back the login dialog that led to it.
    closeDialog(idRegisterDialog, {registerEmail, registerPassword, registerNickname}, registerInvalidInput);
}

void LoginFront::closeForgetPasswordDialog() {
    closeDialog(forgetPasswordDialog, {resetPasswordEmail}, resetPasswordInformationText);
}

}  // namespace parvanta
