// The login front on the start-up screen: the guest login as it always was,
// and the social and e-mail account buttons and dialogs, which say plainly
// that such accounts do not exist here and change nothing else.
#include <gtest/gtest.h>

#include "app/login_splash_scene.h"
#include "ui/login_front.h"
#include "unit/connection_fixture.h"
#include "unit/scripted_realtime.h"

namespace parvanta {
namespace {

namespace front = names::loginFront;
using appdev::OnlineAppDevice;

// Builds the front alone on a bare device, without the app around it, so there is no connection
// object to log in with. The members depend on their order: the front is built from the engine,
// which comes from the device, and the scope is opened in between. The helpers dereference what
// they find, so a wrong element name crashes instead of failing a check.
struct LoginFrontTest : ::testing::Test {
    Device device;
    Device::Scope scope{device};
    Engine& engine = device.engine();
    LoginFront& login = buildLoginFront(engine, engine.create("Screen", ElementKind::Panel));

    bool tap(const char* name) { return engine.find(name)->click(); }
    bool shown(const char* name) { return engine.find(name)->activeSelf(); }
    // Returns a reference, so the tests can type into a field as well as read it.
    std::string& text(const char* name) { return engine.find(name)->text; }
};

TEST_F(LoginFrontTest, TheDialogsOpenFromOneAnotherAndSayAccountsAreNotAvailable) {
    // Before any tap the dialogs must exist but be hidden, each with the dialog role and a label
    // that is not empty.
    for (const char* dialog : {front::kLoginDialog, front::kRegisterDialog, front::kForgotDialog}) {
        EXPECT_FALSE(shown(dialog)) << dialog;
        EXPECT_EQ(engine.find(dialog)->role, ElementRole::Dialog);
        EXPECT_FALSE(engine.find(dialog)->label.empty());
    }
    struct Step {
        const char* tap;
        const char* shownAfter;  // the one dialog open after the tap, or null
        const char* message;     // the message line that speaks, or null
    };
    // The rows form one walk, each starting where the last ended: the account button opens the
    // login dialog, the register link replaces it, and closing that leaves none open, so the
    // account button is needed again to reach the forgotten-password dialog. Reordering rows
    // breaks the chain.
    const Step steps[] = {
        {front::kAccountButton, front::kLoginDialog, nullptr},
        {front::kLoginSubmit, front::kLoginDialog, front::kLoginMessage},
        {front::kShowRegister, front::kRegisterDialog, nullptr},
        {front::kRegisterSubmit, front::kRegisterDialog, front::kRegisterMessage},
        {front::kRegisterClose, nullptr, nullptr},
        {front::kAccountButton, front::kLoginDialog, nullptr},
        {front::kShowForgot, front::kForgotDialog, nullptr},
        {front::kResetSubmit, front::kForgotDialog, front::kResetMessage},
        {front::kForgotClose, nullptr, nullptr},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.tap);
        ASSERT_TRUE(tap(step.tap));
        // All three dialogs are checked after each tap, so one left open under another is caught.
        // A null expectation means none is open, and it is tested first because a string cannot be
        // built from null.
        for (const char* dialog : {front::kLoginDialog, front::kRegisterDialog, front::kForgotDialog})
            EXPECT_EQ(shown(dialog), step.shownAfter && std::string(dialog) == step.shownAfter) << dialog;
        // A null message means the row makes no claim about the message lines, not that they must
        // be hidden.
        if (step.message) {
            EXPECT_TRUE(shown(step.message));
            EXPECT_EQ(text(step.message), LoginFront::kNoAccountsText);
        }
    }
}

TEST_F(LoginFrontTest, EachCloseClearsItsFieldsHidesItsMessageAndItsDialog) {
    struct Case {
        const char* open;
        const char* submit;
        std::vector<const char*> fields;
        const char* message;
        const char* close;
        const char* dialog;
    };
    const Case cases[] = {
        {front::kAccountButton, front::kLoginSubmit, {front::kLoginEmail, front::kLoginPassword}, front::kLoginMessage,
         front::kLoginClose, front::kLoginDialog},
        {front::kShowRegister, front::kRegisterSubmit,
         {front::kRegisterEmail, front::kRegisterPassword, front::kRegisterNickname}, front::kRegisterMessage,
         front::kRegisterClose, front::kRegisterDialog},
        {front::kShowForgot, front::kResetSubmit, {front::kResetEmail}, front::kResetMessage, front::kForgotClose,
         front::kForgotDialog},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        // The register and forgotten-password buttons are reached through the login dialog, so it
        // is opened first; in the login row the next tap does that already.
        if (c.open != std::string(front::kAccountButton)) {
            ASSERT_TRUE(tap(front::kAccountButton));
        }
        ASSERT_TRUE(tap(c.open));
        // Fields are filled and the form submitted before closing, because otherwise the checks
        // for empty fields and a hidden message would pass with nothing to clear.
        for (const char* field : c.fields) text(field) = "typed";
        ASSERT_TRUE(tap(c.submit));
        ASSERT_TRUE(tap(c.close));
        EXPECT_FALSE(shown(c.dialog));
        EXPECT_FALSE(shown(c.message));
        EXPECT_EQ(text(c.message), "");
        for (const char* field : c.fields) EXPECT_EQ(text(field), "") << field;
    }
}

TEST_F(LoginFrontTest, TheSocialLoginOnlySaysItIsNotAvailable) {
    ASSERT_TRUE(tap(front::kSocialButton));
    EXPECT_TRUE(shown(front::kNotice));
    EXPECT_EQ(text(front::kNotice), LoginFront::kNoSocialLoginText);
    for (const char* dialog : {front::kLoginDialog, front::kRegisterDialog, front::kForgotDialog})
        EXPECT_FALSE(shown(dialog));
    EXPECT_TRUE(device.log().contains("Social login not available"));
    // The guest button still answers after the social one; on this bare device it can only log
    // that there is no connection.
    ASSERT_TRUE(tap(front::kGuestButton));
    EXPECT_TRUE(device.log().contains("Guest login: there is no connection object"));
}

TEST(LoginFront, TheGuestButtonDoesNotLogInTwice) {
    OnlineAppDevice phone;
    phone.frame();
    Element* guest = phone.find(front::kGuestButton);
    ASSERT_NE(guest, nullptr) << "on the start-up screen";
    phone.frame();
    // Taken before the tap, so that a second login attempt would show as a difference.
    const int attempts = phone.service->connectAttempts;
    EXPECT_EQ(attempts, 1) << "the start-up logged in by itself, as ever";
    // The button belongs to the start-up scene, so the pointer found earlier may be used only
    // while that scene is still loaded.
    ASSERT_EQ(phone.scene(), names::kLoginSplash);
    ASSERT_TRUE(guest->click());
    EXPECT_EQ(phone.service->connectAttempts, attempts);
    EXPECT_TRUE(phone.device.log().contains("Guest login: already logged in"));
    // The extra tap must not disturb the login already under way, which still leads to the menu.
    EXPECT_TRUE(phone.reachMenu());
}

}  // namespace
}  // namespace parvanta
