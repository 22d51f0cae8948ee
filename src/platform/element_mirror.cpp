#include "platform/element_mirror.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace parvanta {
namespace {

constexpr char kRecord = '\x1e';
constexpr char kField = '\x1f';

// Screen positions need no more than hundredths, colours thousandths: fewer
// digits, fewer bytes per frame, and no jitter from float noise.
std::string number(double value, int decimals) {
    if (std::fabs(value) < 1e-9) return "0";
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string s = text;
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return s == "-0" ? "0" : s;
}

// One record: its fields joined, control separators in texts replaced so a
// text can never split a record.
class Record {
public:
    Record(std::string& out, char kind) : out_(out) { out_ += kind; }
    ~Record() { out_ += kRecord; }
    Record& operator<<(const std::string& field) {
        out_ += kField;
        for (char c : field) out_ += (c == kRecord || c == kField) ? ' ' : c;
        return *this;
    }
    Record& operator<<(std::uint64_t n) { return *this << std::to_string(n); }

private:
    std::string& out_;
};

bool near(float a, float b) { return std::fabs(a - b) < 0.005f; }

const char* kindName(ElementKind kind) {
    switch (kind) {
        case ElementKind::Node: return "node";
        case ElementKind::Panel: return "panel";
        case ElementKind::Text: return "text";
        case ElementKind::Image: return "image";
        case ElementKind::Button: return "button";
        case ElementKind::Toggle: return "toggle";
        case ElementKind::InputField: return "input";
        case ElementKind::Dropdown: return "dropdown";
        case ElementKind::Slider: return "slider";
    }
    return "node";
}

const char* roleName(ElementRole role) {
    switch (role) {
        case ElementRole::None: return "";
        case ElementRole::Dialog: return "dialog";
        case ElementRole::Status: return "status";
        case ElementRole::DigitsField: return "digits";
        case ElementRole::Pressed: return "pressed";
        case ElementRole::List: return "list";
        case ElementRole::ListItem: return "listitem";
    }
    return "";
}

const char* mediaName(MediaKind kind) {
    switch (kind) {
        case MediaKind::PlaySound: return "sound";
        case MediaKind::StopSound: return "stopsound";
        case MediaKind::Animation: return "animation";
        case MediaKind::Trigger: return "trigger";
        case MediaKind::Vibrate: return "vibrate";
        case MediaKind::OpenLink: return "link";
        case MediaKind::Screenshot: return "screenshot";
        case MediaKind::Share: return "share";
        case MediaKind::Quit: return "quit";
        case MediaKind::Focus: return "focus";
        case MediaKind::Volume: return "volume";
        case MediaKind::Notice: return "notice";
    }
    return "unknown";
}

}  // namespace

void ElementMirror::collect(Engine& engine, std::string& out) {
    ++pass_;
    madeThisPass_ = 0;
    std::vector<std::uint64_t> roots;
    for (Element* root : {&engine.sceneRoot(), &engine.persistentRoot()})
        if (visit(*root, out)) roots.push_back(root->id());
    noteLeft(stage_, roots);
    sendChildOrder(0, roots, stage_, out);
    // An element that left its parent's list and was not met elsewhere in
    // this pass (a kept object moves to the other root) is gone, with what
    // was sent of its subtree.
    std::vector<std::uint64_t> left;
    left.swap(left_);
    for (std::uint64_t id : left) forget(id, out);
    sendMedia(engine.media(), out);
}

bool ElementMirror::visit(Element& element, std::string& out) {
    auto it = seen_.find(element.id());
    const bool fresh = it == seen_.end();
    if (fresh) {
        if (madeThisPass_ >= newElementsPerFrame_) return false;
        ++madeThisPass_;
        it = seen_.try_emplace(element.id()).first;
    }
    Seen& seen = it->second;
    seen.pass = pass_;
    seen.element = &element;
    if (fresh) Record(out, 'N') << element.id() << kindName(element.kind()) << element.name();
    sendFields(element, seen, fresh, out);
    // A hidden element's subtree is not drawn: it is compared (and its new
    // elements made) in the frame it is shown again, in the same change list
    // as its 'A 1'. Most of a screen is hidden windows, so most of the tree
    // costs nothing per frame.
    if (!element.activeSelf()) return true;

    // Most frames change no child order: compare in place, and build the
    // list only when it must be sent. (Entries of an unordered_map stay put
    // while others are added, so `seen` is still this element's.)
    const auto& children = element.children();
    bool same = true;
    std::size_t made = 0;
    for (const auto& child : children) {
        if (!visit(*child, out)) continue;
        same = same && made < seen.children.size() && seen.children[made] == child->id();
        ++made;
    }
    if (same && made == seen.children.size()) return true;
    std::vector<std::uint64_t> ids = madeChildren(children);
    noteLeft(seen.children, ids);
    sendChildOrder(element.id(), std::move(ids), seen.children, out);
    return true;
}

std::vector<std::uint64_t> ElementMirror::madeChildren(const std::vector<std::unique_ptr<Element>>& children) const {
    std::vector<std::uint64_t> ids;
    ids.reserve(children.size());
    for (const auto& child : children) {
        const auto it = seen_.find(child->id());
        if (it != seen_.end() && it->second.pass == pass_) ids.push_back(child->id());
    }
    return ids;
}

void ElementMirror::noteLeft(const std::vector<std::uint64_t>& before, const std::vector<std::uint64_t>& now) {
    for (std::uint64_t id : before)
        if (std::find(now.begin(), now.end(), id) == now.end()) left_.push_back(id);
}

void ElementMirror::forget(std::uint64_t id, std::string& out) {
    const auto it = seen_.find(id);
    if (it == seen_.end() || it->second.pass == pass_) return;
    // By the ids last sent: the elements of a subtree that went while hidden
    // are not there to ask.
    const std::vector<std::uint64_t> children = std::move(it->second.children);
    seen_.erase(it);
    Record(out, 'D') << id;
    for (std::uint64_t child : children) forget(child, out);
}

void ElementMirror::sendFields(const Element& e, Seen& seen, bool fresh, std::string& out) {
    const std::uint64_t id = e.id();
    if (fresh || seen.active != e.activeSelf()) {
        seen.active = e.activeSelf();
        Record(out, 'A') << id << (seen.active ? "1" : "0");
    }
    if ((fresh && !e.text.empty()) || (!fresh && seen.text != e.text)) {
        seen.text = e.text;
        Record(out, 'T') << id << seen.text;
    }
    if ((fresh && !e.image.empty()) || (!fresh && seen.image != e.image)) {
        seen.image = e.image;
        Record(out, 'I') << id << seen.image;
    }
    if ((fresh && !(e.color == Color{})) || (!fresh && !(seen.color == e.color))) {
        seen.color = e.color;
        Record(out, 'C') << id << number(e.color.r, 3) << number(e.color.g, 3) << number(e.color.b, 3)
                         << number(e.color.a, 3);
    }
    if ((fresh && !e.interactable) || (!fresh && seen.interactable != e.interactable)) {
        seen.interactable = e.interactable;
        Record(out, 'E') << id << (seen.interactable ? "1" : "0");
    }
    const bool movedX = !near(seen.position.x, e.position.x), movedY = !near(seen.position.y, e.position.y);
    // A new element starts at the origin in the renderer too.
    if (movedX || movedY) {
        seen.position = e.position;
        Record(out, 'P') << id << number(e.position.x, 2) << number(e.position.y, 2);
    }
    if (!near(seen.scale.x, e.scale.x) || !near(seen.scale.y, e.scale.y)) {
        seen.scale = e.scale;
        Record(out, 'S') << id << number(e.scale.x, 3) << number(e.scale.y, 3);
    }
    if (!near(seen.rotation, e.rotation)) {
        seen.rotation = e.rotation;
        Record(out, 'R') << id << number(e.rotation, 2);
    }
    if (!near(seen.fill, e.fill)) {
        seen.fill = e.fill;
        Record(out, 'F') << id << number(e.fill, 3);
    }
    if ((fresh && !e.label.empty()) || (!fresh && seen.label != e.label)) {
        seen.label = e.label;
        Record(out, 'L') << id << seen.label;
    }
    if (seen.role != e.role) {
        seen.role = e.role;
        Record(out, 'W') << id << roleName(e.role);
    }
    if (seen.value != e.value) {
        seen.value = e.value;
        Record(out, 'V') << id << std::to_string(e.value);
    }
}

void ElementMirror::sendChildOrder(std::uint64_t parent, std::vector<std::uint64_t> ids,
                                   std::vector<std::uint64_t>& sent, std::string& out) {
    if (ids == sent) return;
    out += 'K';
    out += kField;
    out += std::to_string(parent);
    for (std::uint64_t id : ids) {
        out += kField;
        out += std::to_string(id);
    }
    out += kRecord;
    sent = std::move(ids);
}

void ElementMirror::sendMedia(Media& media, std::string& out) {
    if (media.volume != volume_) {
        volume_ = media.volume;
        Record(out, 'M') << "volume" << number(volume_, 3) << "" << "0";
    }
    for (const MediaEvent& event : media.events())
        Record(out, 'M') << mediaName(event.kind) << event.subject << event.target << event.elementId;
    // The renderer is the only reader: keep nothing, so a long session's
    // memory stays flat.
    media.clear();
}

Element* ElementMirror::element(std::uint64_t id) const {
    const auto it = seen_.find(id);
    // Only what the last pass met is known to be alive: an element inside a
    // hidden subtree may have gone since (and cannot be tapped anyway).
    return it == seen_.end() || it->second.pass != pass_ ? nullptr : it->second.element;
}

void ElementMirror::acknowledgeText(std::uint64_t id, const std::string& text) {
    const auto it = seen_.find(id);
    if (it != seen_.end()) it->second.text = text;
}

}  // namespace parvanta
