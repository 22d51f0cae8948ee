/*
 * Appends JSON straight to the caller's string, with first_ deciding whether a comma is due. Each
 * braced object needs its own FieldWriter over the same string, while arrays place their commas
 * themselves. A key must be followed by exactly one value before the next key.
 */
#include "wire/field_writer.h"

#include <charconv>

namespace parvanta::wire::fields {

void FieldWriter::key(std::string_view key) {
    if (!first_) out_ += ',';
    first_ = false;
    json::writeString(key, out_);
    out_ += ':';
}

void FieldWriter::number(std::int64_t value) {
    // The longest value, the 64-bit minimum, takes 20 characters, and to_chars adds no terminator.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out_.append(digits, end);
}

void FieldWriter::properties(const char* key, const PropertyTable& table) {
    this->key(key);
    out_ += '{';
    // A fresh writer starts with first_ true. Reusing the outer one would put a comma right after
    // the brace.
    FieldWriter members(out_);
    for (const auto& [name, value] : table) {
        members.key(name);
        if (const auto* i = std::get_if<std::int32_t>(&value)) members.number(*i);
        else json::writeString(std::get<std::string>(value), out_);
    }
    out_ += '}';
}

// Absent payloads are left out.
void FieldWriter::payload(const char* key, const EventPayload& payload) {
    if (const auto* i = std::get_if<std::int32_t>(&payload)) {
        this->key(key);
        number(*i);
    } else if (const auto* s = std::get_if<std::string>(&payload)) {
        this->key(key);
        json::writeString(*s, out_);
    }
}

void FieldWriter::keyList(const char* key, const std::vector<std::string>& keys) {
    this->key(key);
    out_ += '[';
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i > 0) out_ += ',';
        json::writeString(keys[i], out_);
    }
    out_ += ']';
}

}  // namespace parvanta::wire::fields
