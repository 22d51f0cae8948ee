// The parts of the MS-NRBF record format that the save-file reader and writer
// share: record and type codes, the type names of a string dictionary, and
// the UTF-8 rule both sides hold strings to (wire/utf8.h's walk).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "wire/utf8.h"

namespace parvanta::nrbf {

// Record and type codes of the MS-NRBF format that the save file uses or
// that the reader names when it refuses one.
enum RecordType : std::uint8_t {
    kHeader = 0,
    kClassWithId = 1,
    kSystemClassWithMembers = 2,
    kClassWithMembers = 3,
    kSystemClassWithMembersAndTypes = 4,
    kClassWithMembersAndTypes = 5,
    kBinaryObjectString = 6,
    kBinaryArray = 7,
    kMemberReference = 9,
    kObjectNull = 10,
    kMessageEnd = 11,
    kBinaryLibrary = 12,
};
enum BinaryType : std::uint8_t { kPrimitive = 0, kString = 1, kObject = 2, kSystemClass = 3 };
constexpr std::uint8_t kPrimitiveInt32 = 8;
constexpr std::uint8_t kArraySingle = 0;

constexpr std::string_view kStringArgument =
    "System.String, mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
constexpr std::string_view kDictionaryBase = "System.Collections.Generic.Dictionary`2";
constexpr std::string_view kComparerBase = "System.Collections.Generic.GenericEqualityComparer`1";
constexpr std::string_view kPairBase = "System.Collections.Generic.KeyValuePair`2";

inline std::string genericName(std::string_view base, int arguments, std::string_view suffix = {}) {
    std::string name(base);
    name += '[';
    for (int i = 0; i < arguments; ++i) {
        if (i > 0) name += ',';
        name += '[';
        name += kStringArgument;
        name += ']';
    }
    name += ']';
    name += suffix;
    return name;
}

// "System.String, mscorlib" with whatever version details the writing runtime
// added (older runtimes wrote Version=2.0.0.0; newer ones forward from
// System.Private.CoreLib).
inline bool isStringArgument(std::string_view text) {
    for (std::string_view assembly : {"System.String, mscorlib", "System.String, System.Private.CoreLib"}) {
        if (text.substr(0, assembly.size()) != assembly) continue;
        std::string_view rest = text.substr(assembly.size());
        return rest.empty() || (rest.substr(0, 2) == ", " && rest.find_first_of("[]") == std::string_view::npos);
    }
    return false;
}

// base[[String],[String]...]suffix, with each argument a System.String.
inline bool isGenericOfStrings(std::string_view name, std::string_view base, int arguments, std::string_view suffix = {}) {
    if (name.substr(0, base.size()) != base) return false;
    std::size_t at = base.size();
    if (at >= name.size() || name[at++] != '[') return false;
    for (int i = 0; i < arguments; ++i) {
        if (i > 0 && (at >= name.size() || name[at++] != ',')) return false;
        if (at >= name.size() || name[at++] != '[') return false;
        const std::size_t close = name.find(']', at);
        if (close == std::string_view::npos || !isStringArgument(name.substr(at, close - at))) return false;
        at = close + 1;
    }
    if (at >= name.size() || name[at++] != ']') return false;
    return name.substr(at) == suffix;
}

// A text from a record or a file, made safe for a one-line message: quoted,
// control characters as '?', bytes that are not UTF-8 as \xNN, cut after
// 200 bytes (enough to tell generic type names apart).
inline std::string quoted(std::string_view text) {
    constexpr std::size_t kShown = 200;
    constexpr char kHex[] = "0123456789abcdef";
    std::string out = "'";
    for (std::size_t at = 0; at < text.size() && at < kShown;) {
        const CodePoint point = nextCodePoint(text, at);
        const std::size_t step = point.bytes.size();
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (!point.valid) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
            ++at;
        } else if (step == 1) {
            out += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
            ++at;
        } else {
            out.append(text.substr(at, step));
            at += step;
        }
    }
    if (text.size() > kShown) out += "...";
    return out + "'";
}

}  // namespace parvanta::nrbf
