// Writes a message's fields (realtime_fields.h) as JSON text, in the order
// they are described, straight into the frame's string: building a
// json::Value first cost an allocation per field and most of what relaying
// an event cost the server. The text is the one json::write gives for the
// same members (compact, keys in order, strings by json::writeString).
// Internal to the codec.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wire/json.h"
#include "wire/realtime_fields.h"

namespace parvanta::wire::fields {

class FieldWriter {
public:
    // `{`, the fields of `value`, `}`.
    template <class T>
    static void write(const T& value, std::string& out) {
        out += '{';
        FieldWriter writer(out);
        describe(writer, value);
        out += '}';
    }
    // The same with one leading member, the kind's tag.
    template <class T>
    static void writeTagged(const T& value, std::string_view tagKey, std::string_view tag, std::string& out) {
        out += '{';
        FieldWriter writer(out);
        writer.key(tagKey);
        json::writeString(tag, out);
        describe(writer, value);
        out += '}';
    }

    template <class T>
    void integer(const char* key, const T& value, Range, Presence presence) {
        if (presence == WhenSet && !(value > 0)) return;
        this->key(key);
        number(static_cast<std::int64_t>(value));
    }
    void boolean(const char* key, bool value, Presence) {
        this->key(key);
        out_ += value ? "true" : "false";
    }
    void text(const char* key, const std::string& value, std::size_t, Presence presence) {
        if (presence == WhenSet && value.empty()) return;
        this->key(key);
        json::writeString(value, out_);
    }
    void name(const char* key, const std::string& value, Presence presence) { text(key, value, 0, presence); }
    void flag(const char* key, const std::optional<bool>& value) {
        if (value) boolean(key, *value, Optional);
    }
    void optionalName(const char* key, const std::optional<std::string>& value) {
        if (value) text(key, *value, 0, Optional);
    }
    void properties(const char* key, const PropertyTable& table);
    void payload(const char* key, const EventPayload& payload);
    void keyList(const char* key, const std::vector<std::string>& keys);
    template <class E, std::size_t N>
    void choice(const char* key, const E& value, const std::string_view (&names)[N]) {
        this->key(key);
        json::writeString(names[static_cast<std::size_t>(value)], out_);
    }
    template <class T>
    void object(const char* key, const T& value) {
        this->key(key);
        write(value, out_);
    }
    template <class T>
    void list(const char* key, const std::vector<T>& items, std::size_t) {
        this->key(key);
        out_ += '[';
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i > 0) out_ += ',';
            write(items[i], out_);
        }
        out_ += ']';
    }

private:
    explicit FieldWriter(std::string& out) : out_(out) {}

    // The separator before every member but the first, the key and its colon.
    void key(std::string_view key);
    void number(std::int64_t value);

    std::string& out_;
    bool first_ = true;
};

}  // namespace parvanta::wire::fields
