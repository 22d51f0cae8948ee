#include "wire/canonical_raise.h"

#include <string>

namespace parvanta::wire {

namespace {

// Walks the frame; every step takes its bytes or fails, and the first
// failure sends the frame to the JSON reader.
class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) {}

    bool take(std::string_view expected) {
        if (text_.substr(at_, expected.size()) != expected) return false;
        at_ += expected.size();
        return true;
    }
    // 0..255, written as JSON writes an integer (no sign, no leading zero).
    bool code(std::uint8_t& out) {
        unsigned value = 0;
        const std::size_t from = at_;
        while (at_ < text_.size() && at_ - from < 4 && text_[at_] >= '0' && text_[at_] <= '9')
            value = value * 10 + static_cast<unsigned>(text_[at_++] - '0');
        const std::size_t digits = at_ - from;
        if (digits == 0 || digits > 3 || (digits > 1 && text_[from] == '0') || value > 255) return false;
        out = static_cast<std::uint8_t>(value);
        return true;
    }
    // Printable ASCII with no quote or backslash, up to the closing quote:
    // the bytes the JSON reader would copy as they are.
    bool plainText(std::string_view& out) {
        const std::size_t from = at_;
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == '"') break;
            if (c < 0x20 || c > 0x7E || c == '\\') return false;
            ++at_;
        }
        if (at_ - from > kMaxTextPayload) return false;
        out = text_.substr(from, at_ - from);
        return take("\"");
    }
    bool boolean(bool& out) {
        if (take("true")) return out = true, true;
        if (take("false")) return out = false, true;
        return false;
    }
    bool atEnd() const { return at_ == text_.size(); }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

std::optional<Raise> readCanonicalRaise(std::string_view frame) {
    Cursor cursor(frame);
    Raise raise;
    std::string_view text;
    if (!cursor.take(R"({"op":"raise","code":)") || !cursor.code(raise.code) || !cursor.take(R"(,"data":")") ||
        !cursor.plainText(text))
        return std::nullopt;
    if (cursor.take(R"(,"reliable":)") && !cursor.boolean(raise.reliable)) return std::nullopt;
    if (!cursor.take("}") || !cursor.atEnd()) return std::nullopt;
    raise.payload = std::string(text);
    return raise;
}

}  // namespace parvanta::wire
