// A small, strict JSON value, reader and writer for the wire protocol.
// Strict because the other end may be hostile: a bounded size and depth,
// well-formed UTF-8 only, no duplicate keys, integers that fit 64 bits and
// no fractions or exponents at all (the protocol carries none, and refusing
// them keeps the reader free of locale-dependent float parsing).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace parvanta::json {

class Value;
struct Member;
using Array = std::vector<Value>;
// Members keep the order they were read or added in; keys are unique.
using Object = std::vector<Member>;

class Value {
public:
    enum class Type { Null, Bool, Int, String, Array, Object };

    // Defined below Member: every constructor builds (and on a throw
    // destroys) the variant, which needs Member complete.
    Value();
    Value(std::nullptr_t);
    Value(bool b);
    Value(int i);
    Value(std::int64_t i);
    Value(std::string s);
    Value(std::string_view s);
    Value(const char* s);
    Value(json::Array a);
    Value(json::Object o);

    Type type() const { return static_cast<Type>(data_.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInt() const { return type() == Type::Int; }
    bool isString() const { return type() == Type::String; }
    bool isArray() const { return type() == Type::Array; }
    bool isObject() const { return type() == Type::Object; }

    // Only after checking the type.
    bool asBool() const { return std::get<bool>(data_); }
    std::int64_t asInt() const { return std::get<std::int64_t>(data_); }
    const std::string& asString() const { return std::get<std::string>(data_); }
    const json::Array& asArray() const { return std::get<json::Array>(data_); }
    const json::Object& asObject() const { return std::get<json::Object>(data_); }
    std::string& asString() { return std::get<std::string>(data_); }
    json::Array& asArray() { return std::get<json::Array>(data_); }
    json::Object& asObject() { return std::get<json::Object>(data_); }

    // The member's value, or null when this is not an object or has no such key.
    const Value* find(std::string_view key) const;
    // Adds or replaces a member; turns a null value into an empty object first.
    Value& set(std::string_view key, Value value);

private:
    std::variant<std::nullptr_t, bool, std::int64_t, std::string, json::Array, json::Object> data_;
};

struct Member {
    std::string key;
    Value value;
};

inline Value::Value() = default;
inline Value::Value(std::nullptr_t) {}
inline Value::Value(bool b) : data_(b) {}
inline Value::Value(int i) : data_(static_cast<std::int64_t>(i)) {}
inline Value::Value(std::int64_t i) : data_(i) {}
inline Value::Value(std::string s) : data_(std::move(s)) {}
inline Value::Value(std::string_view s) : data_(std::string(s)) {}
inline Value::Value(const char* s) : data_(std::string(s)) {}
inline Value::Value(json::Array a) : data_(std::move(a)) {}
inline Value::Value(json::Object o) : data_(std::move(o)) {}

// Each key read is checked against the keys of its object before it (no
// duplicates), so an object's cost grows with the square of its members:
// the member bounds keep a hostile text's cost in step with a fair one's.
// Array items are bounded the same way: a text of tiny items ("0,0,0,...")
// costs a value each, many times its own size. Reading stops at the first
// key or item past a bound.
struct ParseLimits {
    std::size_t maxBytes = 1024 * 1024;
    int maxDepth = 32;                    // nested arrays and objects
    std::size_t maxObjectMembers = 1024;  // in any one object
    std::size_t maxKeys = 64 * 1024;      // in all objects of the text together
    std::size_t maxArrayItems = 64 * 1024;  // in any one array
    std::size_t maxItems = 64 * 1024;       // in all arrays of the text together
};

// The value, or nothing with a one-line reason (and byte offset) in `error`.
std::optional<Value> parse(std::string_view text, std::string* error = nullptr, const ParseLimits& limits = {});

// Compact text; UTF-8 passes through, control characters are escaped.
std::string write(const Value& value);
void writeString(std::string_view text, std::string& out);

}  // namespace parvanta::json
