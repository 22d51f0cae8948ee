// A screen element: one node of the device's element tree. Its fields are the
// plain state a renderer draws (text, picture, colour, position in board or
// screen units, scale, rotation, fill, draw order = sibling order); behaviours
// attached to it give it life. The tree is owned by the engine: elements are
// created and destroyed through it, and a pointer to an element stays valid
// until the end of the frame in which it was destroyed (or its scene unloaded).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace parvanta {

class Behaviour;
class Engine;

struct Vec2 {
    float x = 0, y = 0;
};
struct Vec3 {
    float x = 1, y = 1, z = 1;
};
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    static Color rgb255(int red, int green, int blue) {
        return Color{red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f};
    }
    bool operator==(const Color&) const = default;
};

// A picture asset, by name; empty means none.
using Picture = std::string;

enum class ElementKind : std::uint8_t { Node, Panel, Text, Image, Button, Toggle, InputField, Dropdown, Slider };

// What an element is to assistive technology beyond its kind: a modal window
// (the rest of the screen waits behind it), the one status line whose
// changes are read out, an input field for digits (a number keyboard), or
// a button that stays pressed while its `value` is not 0 (one of a row of
// page buttons, such as the store's tabs: a listener hears which is chosen),
// or a list (named by its label) and one of its items, such as the
// leaderboard's players.
enum class ElementRole : std::uint8_t { None, Dialog, Status, DigitsField, Pressed, List, ListItem };

class Element {
public:
    Element(Engine& engine, std::string name, ElementKind kind, Element* parent);
    ~Element();
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    // Plain fields.
    std::string text;
    Picture image;
    Color color;
    bool interactable = true;
    Vec2 position;
    Vec3 scale;
    float rotation = 0;  // degrees about the screen normal
    float fill = 1;      // image fill amount, 0..1
    int value = 0;       // toggle (0/1), slider or drop-down selection
    // The name a screen reader gives the element when its text or picture
    // says too little (a die, a pawn, a window's title); empty: its text.
    std::string label;
    ElementRole role = ElementRole::None;
    std::function<void()> onClick;
    // Runs after a player's edit of an input field changed its text.
    std::function<void()> onEdit;

    const std::string& name() const { return name_; }
    ElementKind kind() const { return kind_; }
    std::uint64_t id() const { return id_; }
    Engine& engine() const { return engine_; }
    Element* parent() const { return parent_; }
    const std::vector<std::unique_ptr<Element>>& children() const { return children_; }

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void setActive(bool active);

    // Draw order: later siblings are drawn above earlier ones.
    void setAsLastSibling();
    int siblingIndex() const;

    // A direct child by name, or this element and its descendants depth-first.
    Element* child(std::string_view name) const;
    Element* find(std::string_view name);

    template <class B, class... Args>
    B& add(Args&&... args) {
        auto behaviour = std::make_unique<B>(std::forward<Args>(args)...);
        B& ref = *behaviour;
        attach(std::move(behaviour));
        return ref;
    }
    template <class B>
    B* get() const {
        for (const auto& behaviour : behaviours_)
            if (auto* typed = dynamic_cast<B*>(behaviour.get())) return typed;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }

    // A player's tap: runs onClick when the element is shown, interactable
    // and has a handler. Returns whether the tap did anything.
    bool click();
    // A player's typing in an input field: the new text, then onEdit. Refused
    // (false) when the field is hidden or not interactable.
    bool edit(const std::string& newText);

    bool pendingDestroy() const { return pendingDestroy_; }

private:
    friend class Engine;
    void attach(std::unique_ptr<Behaviour> behaviour);
    void propagateActivation(bool nowActive);

    Engine& engine_;
    std::string name_;
    ElementKind kind_;
    std::uint64_t id_;
    Element* parent_;
    bool active_ = true;
    bool pendingDestroy_ = false;
    std::vector<std::unique_ptr<Element>> children_;
    std::vector<std::unique_ptr<Behaviour>> behaviours_;
};

}  // namespace parvanta
