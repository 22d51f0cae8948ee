/*
 * Reads JSON members one at a time into the caller's variables. Each reader goes through get(),
 * which marks the member in read_, and then checks its type and bounds. Faults end in fail(), and
 * because nested readers share the error string, a fault in an inner object also turns ok() false
 * in the outer one. The count of unasked keys is added by the destructor, so the total is complete
 * only once the reader is gone.
 */
#include "wire/field_reader.h"

#include <limits>
#include <utility>

namespace parvanta::wire::fields {

namespace {

// Every key of `value` and of what it holds.
std::size_t keysWithin(const json::Value& value) {
    // An array adds no key of its own, only those of the objects inside it.
    std::size_t keys = 0;
    if (value.isObject())
        for (const json::Member& m : value.asObject()) keys += 1 + keysWithin(m.value);
    else if (value.isArray())
        for (const json::Value& item : value.asArray()) keys += keysWithin(item);
    return keys;
}

bool fitsInt32(std::int64_t i) {
    return i >= std::numeric_limits<std::int32_t>::min() && i <= std::numeric_limits<std::int32_t>::max();
}

std::string field(const char* key) { return std::string("field '") + key + "'"; }

}  // namespace

FieldReader::~FieldReader() {
    if (!object_.isObject()) return;
    const json::Object& members = object_.asObject();
    // An unread "x" holding {"a":1,"b":[{"c":2}]} adds 1 + 3 = 4. Members that were asked for are
    // skipped, since a nested reader counts its own leftovers.
    for (std::size_t i = 0; i < members.size(); ++i)
        if (!(read_ & (std::uint64_t{1} << i))) unknownKeys_ += 1 + keysWithin(members[i].value);
}

bool FieldReader::fail(const std::string& why) {
    // Later faults do not overwrite the first. The false result lets callers record a fault and
    // leave in one statement.
    if (error_.empty()) error_ = (context_.empty() ? "" : context_ + ": ") + why;
    return false;
}

json::Value* FieldReader::get(const char* key, bool required) {
    json::Value* v = nullptr;
    if (object_.isObject()) {
        json::Object& members = object_.asObject();
        // The bit is the member's index, so members must not be added, removed or reordered while
        // the reader lives.
        for (std::size_t i = 0; i < members.size() && !v; ++i)
            if (members[i].key == key) v = &members[i].value, read_ |= std::uint64_t{1} << i;
    }
    // Done after the bit is set, so a null member counts as asked for although the caller sees it
    // as missing.
    if (v && v->isNull()) v = nullptr;
    if (!v && required) fail(field(key) + " is missing");
    return v;
}

bool FieldReader::integerIn(const char* key, const json::Value& value, Range range) {
    if (!value.isInt()) return fail(field(key) + " must be an integer");
    if (value.asInt() < range.lo || value.asInt() > range.hi)
        return fail(field(key) + " is out of range " + std::to_string(range.lo) + ".." + std::to_string(range.hi));
    return true;
}

bool FieldReader::boolean(const char* key, bool& out, Presence presence) {
    const json::Value* v = get(key, presence == Required);
    // For a required field get() has already recorded the fault. Otherwise absence is a success
    // and out keeps the value it had.
    if (!v) return presence != Required;
    if (!v->isBool()) return fail(field(key) + " must be true or false");
    out = v->asBool();
    return true;
}

bool FieldReader::text(const char* key, std::string& out, std::size_t maxBytes, Presence presence) {
    json::Value* v = get(key, presence == Required);
    if (!v) return presence != Required;
    if (!v->isString()) return fail(field(key) + " must be a string");
    if (v->asString().size() > maxBytes)
        return fail(field(key) + " is longer than " + std::to_string(maxBytes) + " bytes");
    // Leaves the member's string moved-from, so reading the same key again would not give the text
    // back.
    out = std::move(v->asString());
    return true;
}

bool FieldReader::flag(const char* key, std::optional<bool>& out) {
    bool b = false;
    // An absent or null member leaves out as it was. The result is then ok(), which is false if an
    // earlier field failed. The Required read below looks the member up again, which only sets the
    // same bit.
    if (!get(key, false)) return ok();
    if (!boolean(key, b, Required)) return false;
    out = b;
    return true;
}

bool FieldReader::optionalName(const char* key, std::optional<std::string>& out) {
    std::string s;
    if (!get(key, false)) return ok();
    if (!name(key, s, Required)) return false;
    out = std::move(s);
    return true;
}

bool FieldReader::properties(const char* key, PropertyTable& out) {
    const json::Value* v = get(key, false);
    if (!v) return true;
    if (!v->isObject()) return fail(field(key) + " must be an object");
    const json::Object& members = v->asObject();
    if (members.size() > kMaxProperties)
        return fail(field(key) + " has more than " + std::to_string(kMaxProperties) + " properties");
    // Entries are stored as they pass, so after a fault out still holds the ones before it.
    for (const json::Member& m : members) {
        if (m.key.empty() || m.key.size() > kMaxNameLength) return fail(field(key) + " has a key of bad length");
        if (m.value.isInt()) {
            if (!fitsInt32(m.value.asInt())) return fail("property '" + m.key + "' is out of 32-bit range");
            out[m.key] = static_cast<std::int32_t>(m.value.asInt());
        } else if (m.value.isString()) {
            if (m.value.asString().size() > kMaxTextPayload) return fail("property '" + m.key + "' is too long");
            out[m.key] = m.value.asString();
        } else {
            return fail("property '" + m.key + "' must be an integer or a string");
        }
    }
    return true;
}

bool FieldReader::payload(const char* key, EventPayload& out) {
    json::Value* v = get(key, false);
    if (!v) return ok();
    if (v->isInt()) {
        // JSON integers arrive as 64-bit values, and the cast below would change one such as
        // 2147483648.
        if (!fitsInt32(v->asInt())) return fail(field(key) + " is out of 32-bit range");
        out = static_cast<std::int32_t>(v->asInt());
        return true;
    }
    if (v->isString()) {
        if (v->asString().size() > kMaxTextPayload)
            return fail(field(key) + " is longer than " + std::to_string(kMaxTextPayload) + " bytes");
        out = std::move(v->asString());
        return true;
    }
    return fail(field(key) + " must be an integer or a string");
}

bool FieldReader::keyList(const char* key, std::vector<std::string>& out) {
    const json::Value* list = get(key, false);
    if (!list) return true;
    if (!list->isArray()) return fail(field(key) + " must be an array");
    if (list->asArray().size() > kMaxProperties) return fail(field(key) + " has too many keys");
    for (const json::Value& k : list->asArray()) {
        if (!k.isString() || k.asString().size() > kMaxNameLength) return fail(field(key) + " must hold short strings");
        out.push_back(k.asString());
    }
    return true;
}

}  // namespace parvanta::wire::fields
