/*
 * Turns a candidate into one string and back, and matches its properties against those a join
 * expects. encodeCandidate() writes text behind its length and ends numbers with a semicolon;
 * decodeCandidate() reads the fields in the same order through a Reader that moves along the
 * string. Any field that does not parse rejects the whole value, so a caller never gets a
 * half-filled candidate.
 */
#include "directory_candidate.h"

#include <charconv>
#include <cstdint>

namespace parvanta::server {

namespace {

// The length counts bytes, so text may itself hold separators: "a;b" becomes "3:a;b".
void putText(std::string& out, const std::string& text) {
    out += std::to_string(text.size());
    out += ':';
    out += text;
}

// Keeps a reference to the text, which must outlive it; decodeCandidate() therefore holds the
// remainder in a named local.
class Reader {
public:
    explicit Reader(const std::string& text) : text_(text) {}

    // Reads a number that must be followed by `end`, and steps past both: "12;" read from the
    // start gives 12 and leaves at_ at 3. On failure, overflow included, at_ stays where it was.
    std::optional<long long> number(char end) {
        long long value = 0;
        const char* first = text_.data() + at_;
        const char* last = text_.data() + text_.size();
        const auto [stop, ec] = std::from_chars(first, last, value);
        if (ec != std::errc() || stop == last || *stop != end) return std::nullopt;
        at_ = static_cast<std::size_t>(stop - text_.data()) + 1;
        return value;
    }
    std::optional<std::string> text() {
        const std::optional<long long> size = number(':');
        // Compares with what is left instead of adding to at_, so a huge length cannot overflow
        // the sum.
        if (!size || *size < 0 || static_cast<std::size_t>(*size) > text_.size() - at_) return std::nullopt;
        std::string out = text_.substr(at_, static_cast<std::size_t>(*size));
        at_ += static_cast<std::size_t>(*size);
        return out;
    }
    std::optional<char> tag() {
        if (at_ >= text_.size()) return std::nullopt;
        return text_[at_++];
    }
    bool done() const { return at_ == text_.size(); }

private:
    const std::string& text_;
    std::size_t at_ = 0;
};

}  // namespace

// Extra properties do not matter, and an empty table fits every candidate. Types must match too:
// the number 1 is not the text "1".
bool SharedCandidate::fits(const PropertyTable& expected) const {
    for (const auto& [key, value] : expected) {
        const auto found = properties.find(key);
        if (found == properties.end() || found->second != value) return false;
    }
    return true;
}

// v1;HOLDER;SEATS;COUNT;then per property its key, a tag (i or s) and its value.
std::string encodeCandidate(const SharedCandidate& candidate) {
    // Holder "7 h:1" with 3 free seats and the property map = 2 gives "v1;5:7 h:13;1;3:mapi2;".
    // Nothing separates the holder from the seats; its length, 5, says where it ends.
    std::string out = "v1;";
    putText(out, candidate.holder);
    out += std::to_string(candidate.freeSeats) + ";" + std::to_string(candidate.properties.size()) + ";";
    for (const auto& [key, value] : candidate.properties) {
        putText(out, key);
        if (const auto* number = std::get_if<std::int32_t>(&value)) {
            out += 'i';
            out += std::to_string(*number) + ";";
        } else {
            out += 's';
            putText(out, std::get<std::string>(value));
        }
    }
    return out;
}

std::optional<SharedCandidate> decodeCandidate(const std::string& text) {
    if (text.rfind("v1;", 0) != 0) return std::nullopt;
    const std::string rest = text.substr(3);
    Reader r(rest);
    SharedCandidate candidate;
    const auto holder = r.text();
    const auto seats = r.number(';');
    const auto count = r.number(';');
    // The bound on the count also limits how often the loop below can run.
    if (!holder || !seats || !count || *count < 0 || *count > 1000) return std::nullopt;
    candidate.holder = *holder;
    candidate.freeSeats = static_cast<int>(*seats);
    for (long long i = 0; i < *count; ++i) {
        const auto key = r.text();
        const auto tag = r.tag();
        if (!key || !tag) return std::nullopt;
        if (*tag == 'i') {
            const auto number = r.number(';');
            // Checked while still a long long, since the cast below would silently change a value
            // outside 32 bits.
            if (!number || *number < INT32_MIN || *number > INT32_MAX) return std::nullopt;
            candidate.properties[*key] = static_cast<std::int32_t>(*number);
        } else if (*tag == 's') {
            const auto value = r.text();
            if (!value) return std::nullopt;
            candidate.properties[*key] = *value;
        } else {
            return std::nullopt;
        }
    }
    // Bytes left after the last property mean the count and the content disagree.
    if (!r.done()) return std::nullopt;
    return candidate;
}

}  // namespace parvanta::server
