// The identity registry's file: a first line "parvanta-identities 1", then
// one binding a line, `userId<TAB>salt<TAB>hash` (the salt as hex text, the
// hash as 64 hex digits; a tab, newline, carriage return or backslash in the
// user id escaped as \t \n \r \\). It is replaced whole on every change
// (temporary file, fsync, rename), so a reader sees the old file or the new
// one, never half of either.
#pragma once

#include <filesystem>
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
// silently by a server that starts without them.
std::vector<IdentityBinding> readIdentityFile(const std::filesystem::path& path);

// Replaces the file with these bindings; false with the reason in `error`.
bool writeIdentityFile(const std::filesystem::path& path, const std::vector<IdentityBinding>& bindings,
                       std::string& error);

}  // namespace parvanta::server
