/*
 * Turns identity bindings into tab-separated lines and back, and keeps them in a file that is read
 * whole, replaced whole or appended to. Both writers build their lines with lineOf;
 * readIdentityFile and bindingOfSeal share parseLine, so a seal meets the same checks as a line on
 * disk. Reading reports damage by throwing, while the writers return false and fill in `error`. An
 * append needs a file that already has its header, so a new file goes through writeIdentityFile
 * first. Nothing here takes a lock or keeps state between calls.
 */
#include "identity_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace parvanta::server {

namespace {

constexpr const char* kHeader = "parvanta-identities 1";
constexpr std::size_t kSaltDigits = 32;

// The backslash is escaped too: otherwise an id holding a backslash followed by "t" would read
// back as a tab.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '\t') out += "\\t";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

// Appends to `out`, so callers pass it empty; after a false it may hold the part decoded so far.
bool unescaped(const std::string& text, std::string& out) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // Steps onto the character after the backslash, so an escaped backslash followed by "t"
        // stays those two characters. A backslash at the very end has nothing to escape and fails.
        if (++i == text.size()) return false;
        switch (text[i]) {
        case '\\': out += '\\'; break;
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: return false;
        }
    }
    return true;
}

bool isLowerHex(const std::string& text, std::size_t digits) {
    if (text.size() != digits) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Expects text that isLowerHex has passed at twice the digest's size, since nothing is checked
// here. Two digits make a byte, the high one first: "a7" gives 10 << 4 | 7 = 167.
Digest256 digestOfHex(const std::string& hex) {
    Digest256 digest{};
    const auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    for (std::size_t i = 0; i < digest.size(); ++i)
        digest[i] = static_cast<std::uint8_t>(nibble(hex[2 * i]) << 4 | nibble(hex[2 * i + 1]));
    return digest;
}

// One binding from one line, or the reason it is not one.
std::string parseLine(const std::string& line, IdentityBinding& binding) {
    const std::size_t tab1 = line.find('\t');
    // Without a first tab the npos is carried over, because npos + 1 would wrap to 0.
    const std::size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos || line.find('\t', tab2 + 1) != std::string::npos)
        return "not three tab-separated fields";
    if (!unescaped(line.substr(0, tab1), binding.userId) || binding.userId.empty()) return "bad user id";
    binding.salt = line.substr(tab1 + 1, tab2 - tab1 - 1);
    if (!isLowerHex(binding.salt, kSaltDigits)) return "bad salt";
    const std::string hash = line.substr(tab2 + 1);
    if (!isLowerHex(hash, 2 * binding.hash.size())) return "bad hash";
    binding.hash = digestOfHex(hash);
    return {};
}

// Reads errno, so it has to run before close or unlink can overwrite it.
std::string systemError(const std::string& what, const std::filesystem::path& path) {
    return what + " " + path.string() + ": " + std::strerror(errno);
}

std::string lineOf(const IdentityBinding& b) { return escaped(b.userId) + "\t" + b.salt + "\t" + hexOf(b.hash) + "\n"; }

bool writeAll(int fd, const std::string& text) {
    // A write may take only part of the text, so the loop goes on from what was taken; a signal's
    // interruption is simply tried again.
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::string sealOf(const IdentityBinding& binding) { return binding.salt + "\t" + hexOf(binding.hash); }

// Escaping the id first keeps a tab in it from counting as a separator. An empty id gives nothing,
// as parseLine refuses it.
std::optional<IdentityBinding> bindingOfSeal(const std::string& userId, const std::string& seal) {
    IdentityBinding binding;
    if (!parseLine(escaped(userId) + "\t" + seal, binding).empty() || binding.userId != userId) return std::nullopt;
    return binding;
}

std::vector<IdentityBinding> readIdentityFile(const std::filesystem::path& path, bool* cutOffTail) {
    std::error_code ec;
    // Only a file known to be missing counts as empty, and `cutOffTail` is then left untouched. If
    // the check itself fails, the open below decides.
    if (!std::filesystem::exists(path, ec) && !ec) return {};
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("identity file " + path.string() + " cannot be read");
    const auto refuse = [&](int lineNumber, const std::string& why) {
        return std::runtime_error("identity file " + path.string() + " line " + std::to_string(lineNumber) + ": " +
                                  why + "; the server does not start without its bindings");
    };
    std::string line;
    if (!std::getline(in, line) || line != kHeader)
        throw refuse(1, std::string("not an identity file (its first line is not \"") + kHeader + "\")");
    std::vector<IdentityBinding> bindings;
    std::set<std::string> seen;
    if (cutOffTail) *cutOffTail = false;
    for (int lineNumber = 2; std::getline(in, line); ++lineNumber) {
        // Tested before parsing, so half a line is dropped instead of being refused as damage. A
        // last line that lacks just its newline is dropped as well.
        if (in.eof()) {  // no newline after it: an append cut off by a crash
            if (cutOffTail) *cutOffTail = !line.empty();
            break;
        }
        IdentityBinding binding;
        if (const std::string why = parseLine(line, binding); !why.empty()) throw refuse(lineNumber, why);
        if (!seen.insert(binding.userId).second) throw refuse(lineNumber, "a user id bound twice");
        bindings.push_back(std::move(binding));
    }
    // A read error also ends the loop; without this test a shortened list would pass for the whole
    // file.
    if (in.bad()) throw std::runtime_error("identity file " + path.string() + " cannot be read to its end");
    return bindings;
}

bool writeIdentityFile(const std::filesystem::path& path, const std::vector<IdentityBinding>& bindings,
                       std::string& error) {
    std::string text = std::string(kHeader) + "\n";
    for (const IdentityBinding& b : bindings) text += lineOf(b);

    // Beside the target, so the rename stays within one folder and swaps the file in one step.
    const std::filesystem::path temporary = path.string() + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return error = systemError("cannot create", temporary), false;
    // Synced before the rename, so the real name never points to contents that have not reached
    // the disk.
    const bool written = writeAll(fd, text) && ::fsync(fd) == 0;
    if (!written) error = systemError("cannot write", temporary);
    ::close(fd);
    if (written && std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = systemError("cannot replace", path);
        ::unlink(temporary.c_str());
        return false;
    }
    if (!written) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename itself is durable only once the folder is synced.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool appendIdentityBindings(const std::filesystem::path& path, const std::vector<IdentityBinding>& bindings,
                            std::string& error) {
    std::string lines;
    for (const IdentityBinding& b : bindings) lines += lineOf(b);
    // No O_CREAT: a missing file is an error here, not a new file without a header.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) return error = systemError("cannot open", path), false;
    const bool written = writeAll(fd, lines) && ::fsync(fd) == 0;
    if (!written) error = systemError("cannot append to", path);
    ::close(fd);
    return written;
}

}  // namespace parvanta::server
