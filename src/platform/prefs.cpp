/*
 * Holds the preferences in a map and mirrors it to one text file. The constructor loads the file
 * once; from then on reads come from memory and each change rewrites the file whole. Loading skips
 * what it cannot use and keeps the rest, so getters fall back to their defaults for skipped
 * entries. Such entries also leave the file at the next change, since persist() writes the map and
 * nothing else.
 */
#include "platform/prefs.h"

#include <cstdlib>

#include "platform/log.h"

namespace parvanta {
namespace {

// One entry per line: kind, tab, key, tab, value. Tabs, newlines and
// backslashes inside keys and texts are escaped.
std::string escape(const std::string& text) {
    // The backslash is doubled so that a literal backslash followed by a t does not come back as a
    // tab.
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '\t') out += "\\t";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

std::string unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Takes two characters per escape. An unknown escape yields its second character, and a
        // lone backslash at the end stays as it is.
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            out += next == 't' ? '\t' : next == 'n' ? '\n' : next;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

Prefs::Prefs(Storage& storage, std::string fileName) : storage_(storage), fileName_(std::move(fileName)) { load(); }

int Prefs::getInt(const std::string& key, int fallback) const {
    const auto it = values_.find(key);
    // A text under this key counts as absent: it is not converted to a number.
    if (it == values_.end() || !std::holds_alternative<int>(it->second)) return fallback;
    return std::get<int>(it->second);
}

std::string Prefs::getString(const std::string& key, const std::string& fallback) const {
    const auto it = values_.find(key);
    if (it == values_.end() || !std::holds_alternative<std::string>(it->second)) return fallback;
    return std::get<std::string>(it->second);
}

// True for either kind, so getInt may still return its fallback for a key found here.
bool Prefs::hasKey(const std::string& key) const { return values_.count(key) != 0; }

void Prefs::setInt(const std::string& key, int value) {
    // A key has one value of one kind, so this also replaces a text stored under it.
    values_[key] = value;
    persist();
}

void Prefs::setString(const std::string& key, const std::string& value) {
    values_[key] = value;
    persist();
}

void Prefs::deleteKey(const std::string& key) {
    // Deleting an absent key changes nothing and costs no write.
    if (values_.erase(key) != 0) persist();
}

void Prefs::deleteAll() {
    values_.clear();
    persist();
}

void Prefs::load() {
    const FileContent content = storage_.readAtMost(fileName_, kMaxFileBytes);
    if (content.status == FileContent::Status::TooLarge) {
        logWarning("Preferences: " + fileName_ + " holds " + std::to_string(content.size) + " bytes, more than the " +
                   std::to_string(kMaxFileBytes) + " they may have; it is not read and the defaults apply");
        return;
    }
    // The map stays empty here, so every getter returns its fallback.
    if (content.status != FileContent::Status::Read) return;
    const std::string text(content.bytes.begin(), content.bytes.end());
    std::size_t lineStart = 0;
    int lineNumber = 0;
    while (lineStart < text.size()) {
        std::size_t lineEnd = text.find('\n', lineStart);
        // The last line may lack its newline; lineStart then lands past the end and the loop
        // stops.
        if (lineEnd == std::string::npos) lineEnd = text.size();
        const std::string line = text.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        ++lineNumber;
        const std::size_t tab1 = line.find('\t');
        const std::size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
        // The kind must be a single character. For i, tab, coins, tab, 25 the tabs are at 1 and 7,
        // which gives the key coins and the value 25.
        if (tab2 == std::string::npos || tab1 != 1 || (line[0] != 'i' && line[0] != 's')) {
            logWarning("Preferences: line " + std::to_string(lineNumber) + " is malformed and ignored");
            continue;
        }
        const std::string key = unescape(line.substr(tab1 + 1, tab2 - tab1 - 1));
        const std::string value = line.substr(tab2 + 1);
        if (line[0] == 'i') {
            char* end = nullptr;
            const long number = std::strtol(value.c_str(), &end, 10);
            // The end pointer rejects trailing characters, as in 12x, and the range test rejects
            // numbers that fit a long but not an int.
            if (value.empty() || *end != '\0' || number < INT32_MIN || number > INT32_MAX) {
                logWarning("Preferences: value of " + key + " is not an integer and ignored");
                continue;
            }
            // A key that appears twice in the file keeps its later value.
            values_[key] = static_cast<int>(number);
        } else {
            values_[key] = unescape(value);
        }
    }
}

void Prefs::persist() {
    std::string text;
    // The map iterates in key order, so equal contents give an identical file.
    for (const auto& [key, value] : values_) {
        if (std::holds_alternative<int>(value))
            text += "i\t" + escape(key) + "\t" + std::to_string(std::get<int>(value)) + "\n";
        else
            text += "s\t" + escape(key) + "\t" + escape(std::get<std::string>(value)) + "\n";
    }
    if (!storage_.writeAtomic(fileName_, Bytes(text.begin(), text.end())))
        logError("Preferences could not be saved; they are kept in memory and written again at the next change");
}

}  // namespace parvanta
