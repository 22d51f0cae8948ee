// Writes a message's fields (realtime_fields.h) into a JSON object, in the
// order they are described. Internal to the codec.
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

json::Value propertiesValue(const PropertyTable& table);

class FieldWriter {
public:
    explicit FieldWriter(json::Value start = {}) : out_(std::move(start)) {}

    template <class T>
    static json::Value write(const T& value, json::Value start = {}) {
        FieldWriter writer(std::move(start));
        describe(writer, value);
        return std::move(writer.out_);
    }

    template <class T>
    void integer(const char* key, const T& value, Range, Presence presence) {
        if (presence == WhenSet && !(value > 0)) return;
        out_.set(key, json::Value(static_cast<std::int64_t>(value)));
    }
    void boolean(const char* key, bool value, Presence) { out_.set(key, value); }
    void text(const char* key, const std::string& value, std::size_t, Presence presence) {
        if (presence == WhenSet && value.empty()) return;
        out_.set(key, value);
    }
    void name(const char* key, const std::string& value, Presence presence) { text(key, value, 0, presence); }
    void flag(const char* key, const std::optional<bool>& value) {
        if (value) out_.set(key, *value);
    }
    void optionalName(const char* key, const std::optional<std::string>& value) {
        if (value) out_.set(key, *value);
    }
    void properties(const char* key, const PropertyTable& table) { out_.set(key, propertiesValue(table)); }
    void payload(const char* key, const EventPayload& payload);
    void keyList(const char* key, const std::vector<std::string>& keys);
    template <class E, std::size_t N>
    void choice(const char* key, const E& value, const std::string_view (&names)[N]) {
        out_.set(key, names[static_cast<std::size_t>(value)]);
    }
    template <class T>
    void object(const char* key, const T& value) {
        out_.set(key, write(value));
    }
    template <class T>
    void list(const char* key, const std::vector<T>& items, std::size_t) {
        json::Array array;
        array.reserve(items.size());
        for (const T& item : items) array.push_back(write(item));
        out_.set(key, json::Value(std::move(array)));
    }

private:
    json::Value out_;
};

}  // namespace parvanta::wire::fields
