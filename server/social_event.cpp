/*
 * Turns social events into single text lines and checks such lines back into events. One layout
 * table drives both directions: the encoder appends the fields a kind's row asks for, and the
 * decoder consumes them in the same order from a shrinking view, stopping at the first bad one
 * with a reason. The encoder checks nothing itself, so field limits are enforced on the receiving
 * side.
 */
#include "social_event.h"

#include <charconv>
#include <random>
#include <vector>

#include "identity_rules.h"
#include "wire/realtime_codec.h"
#include "wire/social_messages.h"

namespace parvanta::server {

namespace {

constexpr char kSeparator = '|';
constexpr std::size_t kMaxOriginLength = 32;

struct Layout {
    SocialEvent::Kind kind;
    std::string_view name;
    int ids;         // user ids after the origin
    bool number;     // a number after them
    bool text;       // free text last
};

// A kind needs its row here for both directions to know it. Changing a row changes the line
// format, which the processes on one bus must agree on.
constexpr Layout kLayouts[] = {
    {SocialEvent::Kind::Alive, "alive", 0, false, false},
    {SocialEvent::Kind::Ask, "ask", 0, false, false},
    {SocialEvent::Kind::Status, "status", 1, true, false},
    {SocialEvent::Kind::Message, "message", 2, false, true},
    {SocialEvent::Kind::Request, "request", 2, false, false},
    {SocialEvent::Kind::RequestTaken, "taken", 2, false, false},
    {SocialEvent::Kind::Friendship, "friend", 2, true, false},
    {SocialEvent::Kind::Nick, "nick", 1, false, true},
};

const Layout& layoutOf(SocialEvent::Kind kind) {
    for (const Layout& l : kLayouts)
        if (l.kind == kind) return l;
    return kLayouts[0];
}

// The next field, up to the separator or the end; nothing when none is left.
std::optional<std::string_view> nextField(std::string_view& rest, bool whole) {
    // A null view means no field is left, while an empty view with a pointer is a field that is
    // present but empty: "nick|ab|u|" ends in an empty text, "nick|ab|u" has none.
    if (rest.data() == nullptr) return std::nullopt;
    if (whole) {
        const std::string_view all = rest;
        rest = {};
        return all;
    }
    const auto cut = rest.find(kSeparator);
    const std::string_view field = rest.substr(0, cut);
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    return field;
}

bool isOrigin(std::string_view s) {
    if (s.empty() || s.size() > kMaxOriginLength) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// An id that is valid but not in canonical form is refused, not rewritten.
bool isServerId(std::string_view s) { return !userIdProblem(s) && canonicalUserId(s) == s; }

// The end check refuses trailing characters, and from_chars itself takes no spaces or plus sign.
// With a range of 0 to 1, "1" passes, while "1x", "2" and an empty field give nothing.
std::optional<int> numberOf(std::string_view s, int least, int most) {
    int value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size() || value < least || value > most) return std::nullopt;
    return value;
}

}  // namespace

std::string encodeSocialEvent(const SocialEvent& e) {
    const Layout& layout = layoutOf(e.kind);
    std::string line(layout.name);
    const auto add = [&line](std::string_view field) {
        line += kSeparator;
        line += field;
    };
    add(e.origin);
    if (layout.ids >= 1) add(e.user);
    if (layout.ids >= 2) add(e.other);
    if (layout.number) add(std::to_string(e.number));
    if (layout.text) add(e.text);
    return line;
}

std::optional<SocialEvent> decodeSocialEvent(std::string_view line, std::string& why) {
    std::string_view rest = line;
    const auto name = nextField(rest, false);
    const Layout* layout = nullptr;
    for (const Layout& l : kLayouts)
        if (name && l.name == *name) layout = &l;
    if (!layout) return why = "unknown kind", std::nullopt;
    SocialEvent e;
    e.kind = layout->kind;
    const auto origin = nextField(rest, false);
    if (!origin || !isOrigin(*origin)) return why = "bad origin", std::nullopt;
    e.origin = *origin;
    std::string* ids[] = {&e.user, &e.other};
    for (int i = 0; i < layout->ids; ++i) {
        const auto id = nextField(rest, false);
        if (!id || !isServerId(*id)) return why = "bad user id", std::nullopt;
        *ids[i] = *id;
    }
    if (layout->number) {
        const bool status = e.kind == SocialEvent::Kind::Status;
        const auto field = nextField(rest, false);
        // "-1" passes in a status line but fails in a friend line, where only 0 and 1 are allowed.
        const auto number = field ? numberOf(*field, status ? SocialEvent::kGone : 0, status ? 255 : 1) : std::nullopt;
        if (!number) return why = "bad number", std::nullopt;
        e.number = *number;
    }
    if (layout->text) {
        const auto text = nextField(rest, true);
        const std::size_t most =
            e.kind == SocialEvent::Kind::Message ? wire::kMaxPrivateMessageBytes : wire::kMaxNameLength;
        if (!text || text->size() > most) return why = "bad text", std::nullopt;
        e.text = *text;
    }
    // Only taking the last field makes the view null, so even a trailing separator, as in
    // "alive|ab|", is refused.
    if (rest.data() != nullptr) return why = "fields left over", std::nullopt;
    return e;
}

std::string freshOriginId() {
    std::random_device entropy;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    for (int word = 0; word < 2; ++word) {
        // The lowest four bits come out first: 0x1234abcd gives "dcba4321". Two words make 16
        // digits, which isOrigin accepts.
        std::uint32_t bits = entropy();
        for (int i = 0; i < 8; ++i, bits >>= 4) id += kHex[bits & 0xf];
    }
    return id;
}

}  // namespace parvanta::server
