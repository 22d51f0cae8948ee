// One JSON object on one line, built field by field. The simulator writes
// small flat records (numbers, texts, lists of numbers) and the odd nested
// list of objects; that is all this knows how to write, and it writes it
// exactly: texts escaped, floats in their shortest form that reads back the
// same, no trailing commas, no locale.
#pragma once

#include "wire/json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace parvanta::sim {

// The shortest decimal text that strtod reads back as the same float.
inline std::string floatText(float value) {
    if (!std::isfinite(value)) return "null";  // JSON has no infinities
    char text[32];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (static_cast<float>(std::strtod(text, nullptr)) == value) break;
    }
    return text;
}

// Seconds of virtual time, to the millisecond.
inline std::string secondsText(double seconds) {
    if (!std::isfinite(seconds)) return "null";
    char text[40];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

// The protocol's own string writer: one escaping rule for every JSON we write.
inline void appendJsonString(std::string& out, std::string_view text) { json::writeString(text, out); }

class JsonLine {
public:
    JsonLine& field(std::string_view key, int value) { return raw(key, std::to_string(value)); }
    JsonLine& field(std::string_view key, bool value) { return raw(key, value ? "true" : "false"); }
    JsonLine& field(std::string_view key, std::string_view value) {
        std::string text;
        appendJsonString(text, value);
        return raw(key, text);
    }
    JsonLine& field(std::string_view key, const char* value) { return field(key, std::string_view(value)); }
    JsonLine& seconds(std::string_view key, double value) { return raw(key, secondsText(value)); }
    JsonLine& ints(std::string_view key, const std::vector<int>& values) {
        std::string text = "[";
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i) text += ',';
            text += std::to_string(values[i]);
        }
        return raw(key, text + "]");
    }
    JsonLine& floats(std::string_view key, const std::vector<float>& values) {
        std::string text = "[";
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i) text += ',';
            text += floatText(values[i]);
        }
        return raw(key, text + "]");
    }
    // A list of objects, each already written by a JsonLine.
    JsonLine& objects(std::string_view key, const std::vector<JsonLine>& values) {
        std::string text = "[";
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i) text += ',';
            text += values[i].str();
        }
        return raw(key, text + "]");
    }
    // A value that is already JSON text.
    JsonLine& raw(std::string_view key, std::string_view json) {
        if (!body_.empty()) body_ += ',';
        appendJsonString(body_, key);
        body_ += ':';
        body_ += json;
        return *this;
    }

    std::string str() const { return "{" + body_ + "}"; }

private:
    std::string body_;
};

}  // namespace parvanta::sim
