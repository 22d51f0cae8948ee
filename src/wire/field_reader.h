// Reads a message's fields (realtime_fields.h) out of one JSON object,
// checking each against its bounds and remembering the first fault by name.
// When done it adds the keys it was never asked for (and everything under
// them) to `unknownKeys`, shared by all the readers of one frame. Internal
// to the codec. The reader takes the strings it reads out of the object
// instead of copying them: the object is the frame's parse, read once.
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

class FieldReader {
public:
    FieldReader(json::Value& object, std::string& error, std::size_t& unknownKeys)
        : object_(object), error_(error), unknownKeys_(unknownKeys) {}
    // A reader of an object inside the parent's, whose faults are told as
    // "context: ...".
    FieldReader(json::Value& object, FieldReader& parent, std::string context)
        : object_(object), error_(parent.error_), unknownKeys_(parent.unknownKeys_), context_(std::move(context)) {}
    FieldReader(const FieldReader&) = delete;
    FieldReader& operator=(const FieldReader&) = delete;
    ~FieldReader();

    bool ok() const { return error_.empty(); }
    bool fail(const std::string& why);
    // The member's value, marked as asked for; null when it is missing or
    // null (a fault when `required`).
    json::Value* get(const char* key, bool required);

    template <class T>
    bool integer(const char* key, T& out, Range range, Presence presence) {
        const json::Value* v = get(key, presence == Required);
        if (!v) return presence != Required;
        if (!integerIn(key, *v, range)) return false;
        out = static_cast<T>(v->asInt());
        return true;
    }
    bool boolean(const char* key, bool& out, Presence presence);
    bool text(const char* key, std::string& out, std::size_t maxBytes, Presence presence);
    bool name(const char* key, std::string& out, Presence presence) {
        return text(key, out, kMaxNameLength, presence);
    }
    bool flag(const char* key, std::optional<bool>& out);
    bool optionalName(const char* key, std::optional<std::string>& out);
    bool properties(const char* key, PropertyTable& out);
    bool payload(const char* key, EventPayload& out);
    bool keyList(const char* key, std::vector<std::string>& out);
    template <class E, std::size_t N>
    bool choice(const char* key, E& out, const std::string_view (&names)[N]) {
        std::string chosen;
        if (!name(key, chosen, Required)) return false;
        for (std::size_t i = 0; i < N; ++i)
            if (chosen == names[i]) return out = static_cast<E>(i), true;
        return fail(std::string("field '") + key + "' names no operation");
    }
    template <class T>
    bool object(const char* key, T& out) {
        json::Value* v = get(key, true);
        if (!v) return false;
        if (!v->isObject()) return fail(std::string("field '") + key + "' must be an object");
        FieldReader inner(*v, *this, within(key));
        describe(inner, out);
        return inner.ok();
    }
    template <class T>
    bool list(const char* key, std::vector<T>& out, std::size_t maxItems) {
        json::Value* v = get(key, true);
        if (!v) return false;
        if (!v->isArray() || v->asArray().size() > maxItems)
            return fail(std::string("field '") + key + "' must be an array of at most " + std::to_string(maxItems));
        const std::string itemContext = within(key) + "[]";
        for (json::Value& item : v->asArray()) {
            if (!item.isObject()) return fail(itemContext + " must be an object");
            T value;
            FieldReader inner(item, *this, itemContext);
            describe(inner, value);
            if (!inner.ok()) return false;
            out.push_back(std::move(value));
        }
        return true;
    }

private:
    // Fails unless `value` is an integer within `range`.
    bool integerIn(const char* key, const json::Value& value, Range range);
    std::string within(const char* key) const { return context_.empty() ? key : context_ + "." + key; }

    json::Value& object_;
    std::string& error_;
    std::size_t& unknownKeys_;
    std::string context_;
    std::uint64_t read_ = 0;  // bit i: member i was asked for
    static_assert(kMaxObjectMembers <= 64, "one bit per member");
};

}  // namespace parvanta::wire::fields
