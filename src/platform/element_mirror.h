// Mirrors a device's element tree into a renderer that keeps one node per
// element (the browser's DOM). After each frame, collect() compares the
// shown part of the tree with what it sent last time and writes only the
// differences, so the renderer touches only the elements that changed in
// that frame. A hidden element is sent itself, but not its subtree: what
// changed inside is compared (and its new elements made) in the frame it is
// shown, in the same change list, so the renderer never draws a stale
// subtree. What left a hidden subtree meanwhile is found then too, by the
// child lists last sent.
//
// A frame makes at most a set number of new elements: a screen of hundreds
// (a scene's start, the results window) is made over a few frames, in tree
// order, instead of in one frame that the page takes a quarter of a second
// to lay out on a slow phone. A child list sent meanwhile names only the
// children made so far, and is sent again as the rest arrive.
//
// The change list is text: records separated by '\x1e', fields by '\x1f',
// the first field naming the record:
//   N id kind name         a new element (not yet placed)
//   K parent id...         the full child order of parent (0: the stage,
//                          whose children are the scene root, then the root
//                          of the objects kept across scenes); sent when a
//                          child was added, removed or moved
//   D id                   an element gone, with its subtree
//   A id 0|1               shown (active itself)
//   T id text              I id picture           C id r g b a (0..1)
//   E id 0|1 interactable  P id x y               S id x y (scale)
//   R id degrees           F id fill (0..1)       V id value
//   L id label             W id dialog|status|digits|""  the accessible name, role
//   M kind subject target elementId   a media request of the frame (sound,
//                          animation, vibration, link, share, ...), and
//                          "volume v" when the audio volume changed
// Numbers are decimal text; element ids never repeat within a device.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine.h"

namespace parvanta {

class ElementMirror {
public:
    // A slow phone styles and lays out a new element in about a millisecond:
    // twenty keep a frame's share well under the 50 ms of a long task, and
    // the results window (some sixty) still comes within three frames.
    static constexpr std::size_t kNewElementsPerFrame = 20;

    explicit ElementMirror(std::size_t newElementsPerFrame = kNewElementsPerFrame)
        : newElementsPerFrame_(newElementsPerFrame ? newElementsPerFrame : 1) {}

    // Appends the changes since the last call (everything on the first).
    void collect(Engine& engine, std::string& out);
    // A live element by id, as of the last collect; null when gone or inside
    // a hidden subtree.
    Element* element(std::uint64_t id) const;
    // The renderer changed an element's text itself (an input field): record
    // it as sent so it is not echoed back.
    void acknowledgeText(std::uint64_t id, const std::string& text);
    std::size_t size() const { return seen_.size(); }

private:
    struct Seen {
        Element* element = nullptr;
        std::uint64_t pass = 0;  // the last collect that met it
        bool active = true;
        bool interactable = true;
        std::string text;
        Picture image;
        Color color;
        Vec2 position;
        Vec3 scale;
        float rotation = 0;
        float fill = 1;
        int value = 0;
        std::string label;
        ElementRole role = ElementRole::None;
        std::vector<std::uint64_t> children;
    };

    // Whether the renderer has the element after this visit: false for a new
    // one beyond this frame's share, which waits for a later frame.
    bool visit(Element& element, std::string& out);
    // The ids of those of `children` the renderer has, in their order.
    std::vector<std::uint64_t> madeChildren(const std::vector<std::unique_ptr<Element>>& children) const;
    void sendFields(const Element& element, Seen& seen, bool fresh, std::string& out);
    void sendChildOrder(std::uint64_t parent, std::vector<std::uint64_t> ids, std::vector<std::uint64_t>& sent,
                        std::string& out);
    void sendMedia(Media& media, std::string& out);
    void noteLeft(const std::vector<std::uint64_t>& before, const std::vector<std::uint64_t>& now);
    // Sends 'D' for an element not met in this pass and for what was sent of
    // its subtree, and drops them.
    void forget(std::uint64_t id, std::string& out);

    std::unordered_map<std::uint64_t, Seen> seen_;
    std::vector<std::uint64_t> stage_;
    std::uint64_t pass_ = 0;
    std::size_t newElementsPerFrame_;  // at least one, or nothing would ever be made
    std::size_t madeThisPass_ = 0;
    // Elements missing from a child list this pass: gone, unless met elsewhere.
    std::vector<std::uint64_t> left_;
    float volume_ = 1;
};

}  // namespace parvanta
