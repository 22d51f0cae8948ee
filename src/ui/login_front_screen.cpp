// The login front's elements on the start-up screen: three buttons, the
// social login's notice and the e-mail account's three dialogs, each with
// its fields (named for assistive technology), its message and its Close.
#include <functional>
#include <string>

#include "ui/login_front.h"

namespace parvanta {
namespace {

namespace front = names::loginFront;

// Creates the front's elements under a given parent and returns references to them, which the
// build functions below store in LoginFront's pointers. It holds only a reference to the engine,
// so it can be a short-lived local.
struct Builder {
    Engine& engine;

    Element& button(Element& parent, const char* name, const char* label, std::function<void()> onClick) {
        Element& b = engine.create(name, ElementKind::Button, &parent);
        b.text = label;
        b.onClick = std::move(onClick);
        return b;
    }
    // The caption goes to label, not to text as on a button, so the text of a new field is left as
    // it was created.
    Element& field(Element& parent, const char* name, const char* label) {
        Element& f = engine.create(name, ElementKind::InputField, &parent);
        f.label = label;
        return f;
    }
    // A message line, hidden until it has something to say.
    Element& message(Element& parent, const char* name) {
        Element& m = engine.create(name, ElementKind::Text, &parent);
        m.role = ElementRole::Status;
        m.setActive(false);
        return m;
    }
    // The title is used twice, as the dialog's label and as a visible heading whose name is the
    // dialog's name plus "Title". The dialog starts hidden; the caller still adds its fields and
    // buttons through the returned reference.
    Element& dialog(Element& parent, const char* name, const char* title) {
        Element& d = engine.create(name, ElementKind::Panel, &parent);
        d.role = ElementRole::Dialog;
        d.label = title;
        Element& heading = engine.create(std::string(name) + "Title", ElementKind::Text, &d);
        heading.text = title;
        d.setActive(false);
        return d;
    }
};

// Fills LoginFront's pointers for this dialog and wires its buttons back to it. The dialog hangs
// from the screen while the component sits on the panel, so the panel must live as long as these
// buttons can be clicked.
void buildLoginDialog(Builder& b, Element& screen, LoginFront& f) {
    Element& d = b.dialog(screen, front::kLoginDialog, "Log in with e-mail");
    f.idLoginDialog = &d;
    f.loginEmail = &b.field(d, front::kLoginEmail, "E-mail");
    f.loginPassword = &b.field(d, front::kLoginPassword, "Password");
    f.loginInvalidEmailorPassword = &b.message(d, front::kLoginMessage);
    // The callbacks copy this plain pointer. It does not keep the component alive.
    LoginFront* c = &f;
    b.button(d, front::kLoginSubmit, "Log in", [c] { c->idLogin(); });
    b.button(d, front::kShowRegister, "Register", [c] { c->showRegisterDialog(); });
    b.button(d, front::kShowForgot, "Forgot password", [c] { c->showForgetPasswordDialog(); });
    b.button(d, front::kLoginClose, "Close", [c] { c->closeLoginDialog(); });
}

void buildRegisterDialog(Builder& b, Element& screen, LoginFront& f) {
    Element& d = b.dialog(screen, front::kRegisterDialog, "Register");
    f.idRegisterDialog = &d;
    f.registerEmail = &b.field(d, front::kRegisterEmail, "E-mail");
    f.registerPassword = &b.field(d, front::kRegisterPassword, "Password");
    f.registerNickname = &b.field(d, front::kRegisterNickname, "Nick name");
    f.registerInvalidInput = &b.message(d, front::kRegisterMessage);
    LoginFront* c = &f;
    b.button(d, front::kRegisterSubmit, "Register", [c] { c->registerAccount(); });
    b.button(d, front::kRegisterClose, "Close", [c] { c->closeRegisterDialog(); });
}

void buildForgotDialog(Builder& b, Element& screen, LoginFront& f) {
    Element& d = b.dialog(screen, front::kForgotDialog, "Forgot password");
    f.forgetPasswordDialog = &d;
    f.resetPasswordEmail = &b.field(d, front::kResetEmail, "E-mail");
    f.resetPasswordInformationText = &b.message(d, front::kResetMessage);
    LoginFront* c = &f;
    b.button(d, front::kResetSubmit, "Reset password", [c] { c->resetPassword(); });
    b.button(d, front::kForgotClose, "Close", [c] { c->closeForgetPasswordDialog(); });
}

}  // namespace

// The component is added before its pointers are filled, because the dialogs' build functions
// write into it. Whatever LoginFront runs on being added must therefore not rely on those
// pointers.
LoginFront& buildLoginFront(Engine& engine, Element& screen) {
    Builder b{engine};
    Element& panel = engine.create(front::kPanel, ElementKind::Panel, &screen);
    LoginFront& f = panel.add<LoginFront>();
    LoginFront* c = &f;
    b.button(panel, front::kGuestButton, "Play as guest", [c] { c->guestLogin(); });
    b.button(panel, front::kSocialButton, "Log in with a social network", [c] { c->socialLogin(); });
    b.button(panel, front::kAccountButton, "Log in with e-mail", [c] { c->idLoginButtonPressed(); });
    // The notice belongs to the panel itself, whereas the three dialogs are siblings of the panel
    // under the screen.
    f.notice = &b.message(panel, front::kNotice);
    buildLoginDialog(b, screen, f);
    buildRegisterDialog(b, screen, f);
    buildForgotDialog(b, screen, f);
    return f;
}

}  // namespace parvanta
