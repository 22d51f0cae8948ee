/*
 * Small factories from which the menu and match windows are put together. Each creates an element,
 * sets its text, role or handler and returns a reference, so calls can be nested and the result
 * stored by the caller. Windows and dialogs come back hidden and stay so until something activates
 * them. The elements belong to the engine; the handlers made here hold plain pointers to them.
 */
#include "app/menu_builder.h"

#include "app/menu_scene.h"
#include "ui/init_menu_script.h"
#include "ui/window_transition_controller.h"

namespace parvanta::menu_build {

// Gives back the same element, so a creation can be wrapped in it.
Element& hidden(Element& element) {
    element.setActive(false);
    return element;
}

Element& button(Engine& engine, Element& parent, const std::string& name, const std::string& label,
                std::function<void()> onClick) {
    Element& b = engine.create(name, ElementKind::Button, &parent);
    b.text = label;
    // An empty function is accepted, for buttons whose tap is set later by a controller.
    b.onClick = std::move(onClick);
    return b;
}

Element& text(Engine& engine, Element& parent, const std::string& name, const std::string& content) {
    Element& t = engine.create(name, ElementKind::Text, &parent);
    t.text = content;
    return t;
}

Element& window(Engine& engine, const std::string& name, const std::string& title, bool closeButton) {
    Element& w = hidden(engine.create(name, ElementKind::Panel));
    w.role = ElementRole::Dialog;
    w.label = title;
    auto& transition = w.add<WindowTransitionController>();
    text(engine, w, name + "Title", title);
    if (closeButton) {
        WindowTransitionController* t = &transition;
        // Goes through the transition and not setActive(false), which would skip the animation.
        button(engine, w, names::menu::closeButton(name), "Close", [t] { t->hideScreen(); });
    }
    return w;
}

Element& modal(Engine& engine, const std::string& name, const std::string& label, Element* parent) {
    Element& d = hidden(engine.create(name, ElementKind::Panel, parent));
    d.role = ElementRole::Dialog;
    d.label = label;
    return d;
}

Element& dialog(Engine& engine, const std::string& name, const std::string& message, std::string okButton) {
    Element& d = hidden(engine.create(name, ElementKind::Panel));
    d.text = message;
    d.role = ElementRole::Dialog;
    // There is no title, so the message doubles as the name a screen reader gives.
    d.label = message;
    Element* self = &d;
    // okButton is taken by value so the default name can be filled in here.
    if (okButton.empty()) okButton = names::menu::closeButton(name);
    button(engine, d, okButton, "OK", [self] { self->setActive(false); });
    return d;
}

void backToMenuPage() {
    InitMenuScript* menu = MenuLink::current().menu;
    // Acts only when the page exists and is hidden, so a call while it is showing changes nothing.
    if (menu && menu->menuCanvas && !menu->menuCanvas->activeSelf()) menu->backToMenuFromTableSelect();
}

}  // namespace parvanta::menu_build
