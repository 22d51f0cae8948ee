#include "wire/field_writer.h"

namespace parvanta::wire::fields {

json::Value propertiesValue(const PropertyTable& table) {
    json::Object object;
    object.reserve(table.size());
    for (const auto& [key, value] : table) {
        if (const auto* i = std::get_if<std::int32_t>(&value)) object.push_back({key, json::Value(*i)});
        else object.push_back({key, json::Value(std::get<std::string>(value))});
    }
    return json::Value(std::move(object));
}

// Absent payloads are left out.
void FieldWriter::payload(const char* key, const EventPayload& payload) {
    if (const auto* i = std::get_if<std::int32_t>(&payload)) out_.set(key, json::Value(*i));
    else if (const auto* s = std::get_if<std::string>(&payload)) out_.set(key, json::Value(*s));
}

void FieldWriter::keyList(const char* key, const std::vector<std::string>& keys) {
    json::Array array;
    array.reserve(keys.size());
    for (const std::string& k : keys) array.emplace_back(k);
    out_.set(key, json::Value(std::move(array)));
}

}  // namespace parvanta::wire::fields
