/*
 * Turns JSON text into a Value tree and back. Parser goes over the text once by recursive descent,
 * with pos_ as the shared position: each step starts at its first byte and, on success, leaves
 * pos_ just past its last. A failure records a message and unwinds through empty or false results,
 * so no partial tree gets out. Writing recurses over the tree in stored order, and both directions
 * depend on nextCodePoint() for bytes outside ASCII.
 */
#include "wire/json.h"

#include <cstdio>
#include <limits>

#include "wire/utf8.h"

namespace parvanta::json {

const Value* Value::find(std::string_view key) const {
    if (!isObject()) return nullptr;
    for (const Member& member : asObject())
        if (member.key == key) return &member.value;
    return nullptr;
}

Value& Value::set(std::string_view key, Value value) {
    // A null value turns into an empty object on its first set, so a tree can be built from a
    // default one.
    if (isNull()) data_ = json::Object{};
    json::Object& object = asObject();
    for (Member& member : object)
        if (member.key == key) {
            // Replacing in place keeps the key's position, and with it the order in which members
            // are written.
            member.value = std::move(value);
            return member.value;
        }
    object.push_back(Member{std::string(key), std::move(value)});
    return object.back().value;
}

namespace {

constexpr std::size_t kFirstMembers = 4;

class Parser {
public:
    Parser(std::string_view text, const ParseLimits& limits) : text_(text), limits_(limits) {}

    std::optional<Value> run(std::string* error) {
        std::optional<Value> value;
        // Checked before any byte is read, so an oversized text costs no parsing and its error
        // names byte 0.
        if (text_.size() > limits_.maxBytes) {
            fail("text of " + std::to_string(text_.size()) + " bytes is over the limit of " +
                 std::to_string(limits_.maxBytes));
        } else {
            skipSpace();
            value = parseValue(0);
            if (value) {
                skipSpace();
                if (pos_ != text_.size()) {
                    fail("unexpected text after the value");
                    // The value itself was good, but it must be dropped or run() would report
                    // success for a text such as "1 2".
                    value.reset();
                }
            }
        }
        // pos_ is where parsing stopped, which can be a little past the start of the faulty token.
        // On success the caller's error string is left alone.
        if (!value && error) *error = error_ + " at byte " + std::to_string(pos_);
        return value;
    }

private:
    // Returning nullopt lets a parse step fail in one statement, and the bool steps write
    // "fail(...), false" for the same reason. The first message wins, so the innermost cause
    // survives while the callers unwind.
    std::nullopt_t fail(std::string message) {
        if (error_.empty()) error_ = std::move(message);
        return std::nullopt;
    }

    bool atEnd() const { return pos_ >= text_.size(); }
    // The '\0' given at the end matches none of the characters the callers look for, so truncated
    // text falls into their ordinary error branches.
    char peek() const { return atEnd() ? '\0' : text_[pos_]; }

    void skipSpace() {
        while (!atEnd()) {
            const char c = text_[pos_];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
            ++pos_;
        }
    }

    bool consumeWord(std::string_view word) {
        // substr() shortens itself near the end, so a cut-off word simply fails to match. Nothing
        // is consumed on a mismatch, which lets parseValue() try one word after another.
        if (text_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }

    std::optional<Value> parseValue(int depth) {
        if (atEnd()) return fail("unexpected end of text");
        const char c = peek();
        if (c == '{' || c == '[') {
            // Only containers count, and the check comes before the recursion, so it also bounds
            // stack use. With maxDepth 1, [1] passes and [[1]] fails at the inner bracket.
            if (depth >= limits_.maxDepth) return fail("nested deeper than " + std::to_string(limits_.maxDepth));
            return c == '{' ? parseObject(depth + 1) : parseArray(depth + 1);
        }
        if (c == '"') {
            std::string s;
            if (!parseString(s)) return std::nullopt;
            return Value(std::move(s));
        }
        if (c == '-' || (c >= '0' && c <= '9')) return parseNumber();
        if (consumeWord("true")) return Value(true);
        if (consumeWord("false")) return Value(false);
        if (consumeWord("null")) return Value(nullptr);
        return fail("unexpected character");
    }

    std::optional<Value> parseObject(int depth) {
        ++pos_;  // '{'
        json::Object object;
        skipSpace();
        if (peek() == '}') {
            ++pos_;
            return Value(std::move(object));
        }
        // Frames are objects of a handful of members: one allocation for
        // them instead of a growth at the first, second and fourth.
        object.reserve(kFirstMembers);
        for (;;) {
            skipSpace();
            // Also reached after a comma, so a trailing comma as in {"a":1,} is refused here.
            if (peek() != '"') return fail("expected a key");
            if (object.size() >= limits_.maxObjectMembers)
                return fail("object has more than " + std::to_string(limits_.maxObjectMembers) + " members");
            // keys_ runs over the whole text, so many small nested objects cannot add up past the
            // limit that each one alone would meet.
            if (++keys_ > limits_.maxKeys) return fail("more than " + std::to_string(limits_.maxKeys) + " keys");
            std::string key;
            if (!parseString(key)) return std::nullopt;
            for (const Member& member : object)
                if (member.key == key) return fail("duplicate key \"" + key + "\"");
            skipSpace();
            if (peek() != ':') return fail("expected ':'");
            ++pos_;
            skipSpace();
            std::optional<Value> value = parseValue(depth);
            if (!value) return std::nullopt;
            object.push_back(Member{std::move(key), std::move(*value)});
            skipSpace();
            if (peek() == ',') {
                ++pos_;
                continue;
            }
            if (peek() == '}') {
                ++pos_;
                return Value(std::move(object));
            }
            return fail("expected ',' or '}'");
        }
    }

    std::optional<Value> parseArray(int depth) {
        ++pos_;  // '['
        json::Array array;
        skipSpace();
        if (peek() == ']') {
            ++pos_;
            return Value(std::move(array));
        }
        for (;;) {
            skipSpace();
            if (array.size() >= limits_.maxArrayItems)
                return fail("array has more than " + std::to_string(limits_.maxArrayItems) + " items");
            // Counts items across all arrays of the text, while the check above bounds this array
            // alone.
            if (++items_ > limits_.maxItems) return fail("more than " + std::to_string(limits_.maxItems) + " array items");
            // After a comma a value must follow, so [1,] fails in parseValue() on the bracket.
            std::optional<Value> value = parseValue(depth);
            if (!value) return std::nullopt;
            array.push_back(std::move(*value));
            skipSpace();
            if (peek() == ',') {
                ++pos_;
                continue;
            }
            if (peek() == ']') {
                ++pos_;
                return Value(std::move(array));
            }
            return fail("expected ',' or ']'");
        }
    }

    std::optional<Value> parseNumber() {
        const bool negative = peek() == '-';
        if (negative) ++pos_;
        if (atEnd() || peek() < '0' || peek() > '9') return fail("expected a digit");
        if (peek() == '0' && pos_ + 1 < text_.size() && text_[pos_ + 1] >= '0' && text_[pos_ + 1] <= '9')
            return fail("leading zero");
        // Accumulate towards the negative side: its range is one larger.
        std::int64_t value = 0;
        constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
        while (!atEnd() && peek() >= '0' && peek() <= '9') {
            const int digit = peek() - '0';
            // Tests before multiplying, because signed overflow is undefined. Division truncates
            // towards zero: after 922337203685477580, a digit 8 gives the bound
            // -922337203685477580 and passes, landing exactly on kMin, while a digit 9 gives
            // -922337203685477579 and fails.
            if (value < (kMin + digit) / 10) return fail("integer out of 64-bit range");
            value = value * 10 - digit;
            ++pos_;
        }
        if (peek() == '.' || peek() == 'e' || peek() == 'E') return fail("fractions and exponents are not accepted");
        if (!negative) {
            // kMin has no positive counterpart, so 9223372036854775808 is refused here although
            // the same digits after a minus sign are accepted.
            if (value == kMin) return fail("integer out of 64-bit range");
            value = -value;
        }
        return Value(value);
    }

    bool parseHex4(std::uint32_t& out) {
        // Checked once for all four digits, so the loop can read without testing for the end.
        if (pos_ + 4 > text_.size()) return fail("short \\u escape"), false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[pos_++];
            out <<= 4;
            if (c >= '0' && c <= '9') out |= static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f') out |= static_cast<std::uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') out |= static_cast<std::uint32_t>(c - 'A' + 10);
            else return fail("bad hex digit in \\u escape"), false;
        }
        return true;
    }

    // Spreads the code point over one to four bytes, six bits in each byte after the first: 0xE9
    // becomes C3 A9, and 0x20AC becomes E2 82 AC. It does not check its input, so parseEscape()
    // must have ruled out lone surrogates.
    static void appendUtf8(std::uint32_t cp, std::string& out) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    bool parseEscape(std::string& out) {
        if (atEnd()) return fail("unfinished escape"), false;
        const char c = text_[pos_++];
        switch (c) {
        case '"': out += '"'; return true;
        case '\\': out += '\\'; return true;
        case '/': out += '/'; return true;
        case 'b': out += '\b'; return true;
        case 'f': out += '\f'; return true;
        case 'n': out += '\n'; return true;
        case 'r': out += '\r'; return true;
        case 't': out += '\t'; return true;
        case 'u': break;
        default: return fail("unknown escape"), false;
        }
        std::uint32_t cp = 0;
        if (!parseHex4(cp)) return false;
        if (cp >= 0xDC00 && cp <= 0xDFFF) return fail("lone low surrogate"), false;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            std::uint32_t low = 0;
            // If parseHex4() fails, its own message is already recorded and this one is ignored.
            if (!consumeWord("\\u") || !parseHex4(low) || low < 0xDC00 || low > 0xDFFF)
                return fail("high surrogate without its low half"), false;
            // Each half carries ten bits. For D83D DE00 that is 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        appendUtf8(cp, out);
        return true;
    }

    bool copyUtf8(std::string& out) {
        const CodePoint c = nextCodePoint(text_, pos_);
        if (!c.valid) return fail("invalid UTF-8"), false;
        out.append(c.bytes);
        pos_ += c.bytes.size();
        return true;
    }

    // Expects pos_ on the opening quote. It appends to out, which may hold part of the text after
    // a failure.
    bool parseString(std::string& out) {
        ++pos_;  // '"'
        for (;;) {
            if (atEnd()) return fail("unterminated string"), false;
            // Without the unsigned cast, bytes from 0x80 up could be negative where char is signed
            // and be taken for control characters.
            const unsigned char c = static_cast<unsigned char>(text_[pos_]);
            if (c == '"') {
                ++pos_;
                return true;
            }
            if (c < 0x20) return fail("control character in string"), false;
            if (c == '\\') {
                ++pos_;
                if (!parseEscape(out)) return false;
            } else if (c < 0x80) {
                copyPlainRun(out);
            } else if (!copyUtf8(out)) {
                return false;
            }
        }
    }

    // Plain ASCII up to the next byte that needs a look of its own, in one
    // append: most of a frame's text is such runs, and a byte at a time
    // was the parser's largest cost.
    void copyPlainRun(std::string& out) {
        // The caller has already seen that the first byte is plain, so the run is never empty and
        // parseString() moves forward.
        const std::size_t from = pos_;
        while (pos_ < text_.size()) {
            const unsigned char c = static_cast<unsigned char>(text_[pos_]);
            if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
            ++pos_;
        }
        out.append(text_.data() + from, pos_ - from);
    }

    std::string_view text_;
    // Held by reference, so the limits must outlive the parser. parse() meets this by running a
    // temporary Parser within one expression.
    const ParseLimits& limits_;
    std::size_t pos_ = 0;
    std::size_t keys_ = 0;
    std::size_t items_ = 0;
    std::string error_;
};

// Recurses once per level of nesting with no depth limit of its own, so the depth of the tree
// decides the stack used.
void writeValue(const Value& value, std::string& out) {
    switch (value.type()) {
    case Value::Type::Null: out += "null"; break;
    case Value::Type::Bool: out += value.asBool() ? "true" : "false"; break;
    case Value::Type::Int: out += std::to_string(value.asInt()); break;
    case Value::Type::String: writeString(value.asString(), out); break;
    case Value::Type::Array: {
        out += '[';
        bool first = true;
        for (const Value& item : value.asArray()) {
            if (!first) out += ',';
            first = false;
            writeValue(item, out);
        }
        out += ']';
        break;
    }
    case Value::Type::Object: {
        out += '{';
        bool first = true;
        for (const Member& member : value.asObject()) {
            if (!first) out += ',';
            first = false;
            writeString(member.key, out);
            out += ':';
            writeValue(member.value, out);
        }
        out += '}';
        break;
    }
    }
}

// Must refuse every byte writeString() has to escape or check, since the bytes it accepts are
// copied unchanged. 0x7F counts as plain, and the parser takes it unescaped too.
bool plainByte(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

}  // namespace

std::optional<Value> parse(std::string_view text, std::string* error, const ParseLimits& limits) {
    return Parser(text, limits).run(error);
}

// Each turn copies a run of plain bytes, which may be empty, and then deals with the one character
// that stopped it. The text between the quotes is appended to out without clearing it.
void writeString(std::string_view text, std::string& out) {
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        // Text that needs no escape goes in one append.
        const std::size_t plainFrom = i;
        while (i < text.size() && plainByte(static_cast<unsigned char>(text[i]))) ++i;
        out.append(text.data() + plainFrom, i - plainFrom);
        if (i == text.size()) break;
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            // Bytes that are not UTF-8 (a damaged name, say) become U+FFFD,
            // so what is written is always text the other end accepts.
            const CodePoint cp = nextCodePoint(text, i);
            if (cp.valid) out.append(cp.bytes);
            else out += "\xEF\xBF\xBD";
            // This must be at least one even for an invalid byte, or the loop would never get past
            // it.
            i += cp.bytes.size();
            continue;
        }
        ++i;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                out += escape;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

std::string write(const Value& value) {
    std::string out;
    writeValue(value, out);
    return out;
}

}  // namespace parvanta::json
