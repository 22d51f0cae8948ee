// The identity registry's file: a first line "parvanta-identities 1", then
// one binding a line, `userId<TAB>salt<TAB>hash` (the salt as hex text, the
// hash as 64 hex digits; a tab, newline, carriage return or backslash in the
// user id escaped as \t \n \r \\). New bindings are appended, a line each,
// and synced, so binding costs the same however many ids are bound; at start
// the file is read whole and, when its last line was cut off by a crash
// mid-append, written again without it (temporary file, fsync, rename).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "sha256.h"

namespace parvanta::server {

struct IdentityBinding {
    std::string userId;
    std::string salt;  // hex text, the HMAC key
    Digest256 hash{};  // HMAC-SHA-256(salt, secret)
};

// Every binding in the file; none for a file that does not exist. Throws
// std::runtime_error, naming the file and the first bad line, for a file that
// is damaged or is not an identity file: its bindings must not be dropped
// silently by a server that starts without them. A last line without its
// newline is the one append a crash cut off: it is left out, and
// `cutOffTail` (when given) says so.
std::vector<IdentityBinding> readIdentityFile(const std::filesystem::path& path, bool* cutOffTail = nullptr);

// A binding's salt and hash as one text, `salt<TAB>hash`, as the file
// writes them (and the shared bindings keep them), and back; nothing for a
// text that is not one.
std::string sealOf(const IdentityBinding& binding);
std::optional<IdentityBinding> bindingOfSeal(const std::string& userId, const std::string& seal);

// Replaces the file with these bindings; false with the reason in `error`.
bool writeIdentityFile(const std::filesystem::path& path, const std::vector<IdentityBinding>& bindings,
                       std::string& error);

// Adds bindings at the end of the file in one write and syncs it once;
// false with the reason in `error`.
bool appendIdentityBindings(const std::filesystem::path& path, const std::vector<IdentityBinding>& bindings,
                            std::string& error);

}  // namespace parvanta::server
