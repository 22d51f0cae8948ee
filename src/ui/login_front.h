// The start-up screen's account front: the guest login, which is the one
// login there is, beside the buttons of a social-network login and of an
// e-mail account with its three dialogs (log in, register, forgot password).
// Those accounts do not exist here: their buttons say so plainly and change
// nothing else. Each dialog's Close clears its fields, hides its message and
// hides the dialog.
#pragma once

#include <array>
#include <string_view>

#include "platform/behaviour.h"
#include "platform/element.h"
#include "platform/engine.h"

namespace parvanta {

class LoginFront : public Behaviour {
public:
    static constexpr const char* kNoSocialLoginText =
        "Logging in with a social network is not available in this game: play as a guest, your progress stays on "
        "this device.";
    static constexpr const char* kNoAccountsText =
        "E-mail accounts are not available in this game: play as a guest, your progress stays on this device.";
    // What a social login would have asked for; nothing asks for it here.
    static constexpr std::array<std::string_view, 3> kSocialPermissions = {"public_profile", "email", "user_friends"};

    LoginFront() { skipFrames(); }

    // --- the login screen's buttons
    void guestLogin();
    void socialLogin();
    // The e-mail account: the login dialog, then register or reset from it.
    void idLoginButtonPressed();
    void idLogin();
    void showRegisterDialog();
    void registerAccount();
    void showForgetPasswordDialog();
    void resetPassword();
    void closeLoginDialog();
    void closeRegisterDialog();
    void closeForgetPasswordDialog();

    // Set by the builder (buildLoginFront).
    Element* notice = nullptr;  // the social login's answer, read out
    Element* idLoginDialog = nullptr;
    Element* idRegisterDialog = nullptr;
    Element* forgetPasswordDialog = nullptr;
    Element* loginEmail = nullptr;
    Element* loginPassword = nullptr;
    Element* registerEmail = nullptr;
    Element* registerPassword = nullptr;
    Element* registerNickname = nullptr;
    Element* resetPasswordEmail = nullptr;
    Element* loginInvalidEmailorPassword = nullptr;
    Element* registerInvalidInput = nullptr;
    Element* resetPasswordInformationText = nullptr;
};

namespace names::loginFront {
inline constexpr const char* kPanel = "LoginFront";
inline constexpr const char* kGuestButton = "GuestLoginButton";
inline constexpr const char* kSocialButton = "SocialLoginButton";
inline constexpr const char* kAccountButton = "AccountLoginButton";
inline constexpr const char* kNotice = "LoginFrontNotice";
inline constexpr const char* kLoginDialog = "AccountLoginDialog";
inline constexpr const char* kRegisterDialog = "AccountRegisterDialog";
inline constexpr const char* kForgotDialog = "ForgotPasswordDialog";
inline constexpr const char* kLoginEmail = "LoginEmail";
inline constexpr const char* kLoginPassword = "LoginPassword";
inline constexpr const char* kLoginSubmit = "AccountLoginSubmit";
inline constexpr const char* kLoginMessage = "LoginInvalidText";
inline constexpr const char* kShowRegister = "ShowRegisterButton";
inline constexpr const char* kShowForgot = "ShowForgotPasswordButton";
inline constexpr const char* kLoginClose = "AccountLoginClose";
inline constexpr const char* kRegisterEmail = "RegisterEmail";
inline constexpr const char* kRegisterPassword = "RegisterPassword";
inline constexpr const char* kRegisterNickname = "RegisterNickname";
inline constexpr const char* kRegisterSubmit = "AccountRegisterSubmit";
inline constexpr const char* kRegisterMessage = "RegisterInvalidText";
inline constexpr const char* kRegisterClose = "AccountRegisterClose";
inline constexpr const char* kResetEmail = "ResetPasswordEmail";
inline constexpr const char* kResetSubmit = "ResetPasswordSubmit";
inline constexpr const char* kResetMessage = "ResetPasswordText";
inline constexpr const char* kForgotClose = "ForgotPasswordClose";
}  // namespace names::loginFront

// The front's buttons and dialogs, on the start-up screen.
LoginFront& buildLoginFront(Engine& engine, Element& screen);

}  // namespace parvanta
