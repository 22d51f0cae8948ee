/*
 * Implements the element tree's activation, lookup, sibling order and player input. An element
 * counts as active when neither it nor any ancestor is switched off or pending destruction.
 * setActive and attach turn changes of that state into awake, onEnable and onDisable calls, using
 * flags kept on each behaviour, while click and edit refuse input unless it holds.
 */
#include "platform/element.h"

#include <algorithm>

#include "platform/behaviour.h"
#include "platform/engine.h"

namespace parvanta {

// Records the parent without entering the parent's child list.
Element::Element(Engine& engine, std::string name, ElementKind kind, Element* parent)
    : engine_(engine), name_(std::move(name)), kind_(kind), id_(engine.nextElementId()), parent_(parent) {}

// Defined here because destroying the behaviour list needs the complete Behaviour type, which the
// header only forward-declares.
Element::~Element() = default;

bool Element::activeInHierarchy() const {
    for (const Element* e = this; e; e = e->parent_)
        if (!e->active_ || e->pendingDestroy_) return false;
    return true;
}

void Element::setActive(bool active) {
    if (active_ == active) return;
    const bool wasActive = activeInHierarchy();
    active_ = active;
    const bool isActive = activeInHierarchy();
    // Under an inactive parent both values are false, so only the flag changes and no handler
    // runs.
    if (wasActive != isActive) propagateActivation(isActive);
}

void Element::propagateActivation(bool nowActive) {
    // Index loops: a handler may add behaviours or children while we walk.
    for (std::size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour& b = *behaviours_[i];
        if (b.destroyed_) continue;
        if (nowActive) {
            if (!b.awoken_) {
                b.awoken_ = true;
                b.awake();
            }
            if (!b.enabled_ && !b.destroyed_) {
                // Set before the call, so a nested activation from inside the handler does not
                // deliver onEnable twice.
                b.enabled_ = true;
                b.onEnable();
            }
        } else if (b.enabled_) {
            b.enabled_ = false;
            b.onDisable();
        }
    }
    for (std::size_t i = 0; i < children_.size(); ++i) {
        Element& c = *children_[i];
        // A child switched off itself stays inactive either way, so its whole subtree is skipped.
        if (c.active_) c.propagateActivation(nowActive);
    }
}

void Element::setAsLastSibling() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& p) { return p.get() == this; });
    if (it == siblings.end() || it + 1 == siblings.end()) return;
    // Moves this element to the end and keeps the others' order: A B C D with B moved becomes A C
    // D B.
    std::rotate(it, it + 1, siblings.end());
}

int Element::siblingIndex() const {
    if (!parent_) return 0;
    const auto& siblings = parent_->children_;
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this) return static_cast<int>(i);
    return -1;
}

Element* Element::child(std::string_view name) const {
    for (const auto& c : children_)
        if (c->name_ == name && !c->pendingDestroy_) return c.get();
    return nullptr;
}

Element* Element::find(std::string_view name) {
    if (name_ == name && !pendingDestroy_) return this;
    // Hidden elements are searched too.
    for (const auto& c : children_)
        if (Element* found = c->find(name)) return found;
    return nullptr;
}

bool Element::click() {
    if (!onClick || !interactable || !activeInHierarchy()) return false;
    auto handler = onClick;  // the handler may destroy this element
    handler();
    return true;
}

bool Element::edit(const std::string& newText) {
    if (!interactable || !activeInHierarchy()) return false;
    text = newText;
    if (onEdit) {
        auto handler = onEdit;
        handler();
    }
    return true;
}

void Element::attach(std::unique_ptr<Behaviour> behaviour) {
    Behaviour* b = behaviour.get();
    b->element_ = this;
    behaviours_.push_back(std::move(behaviour));
    // Registration and the element link come before awake, so the handler can already use both.
    engine_.registerBehaviour(b);
    if (activeInHierarchy()) {
        b->awoken_ = true;
        b->awake();
        // awake may have hidden the element; onEnable then waits for the next activation.
        if (!b->destroyed_ && activeInHierarchy()) {
            b->enabled_ = true;
            b->onEnable();
        }
    }
}

}  // namespace parvanta
