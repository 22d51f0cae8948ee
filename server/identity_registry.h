// Which user ids are bound to a secret. The first hello that brings a secret
// for a user id binds the id to it; from then on a hello claiming that id
// must bring the same secret, so knowing a user id (every member of a room
// sees them) is not enough to pass for its player. Hellos without a secret
// keep working for ids that were never bound, as older clients send none.
//
// Only a salted HMAC-SHA-256 of each secret is kept, in memory and, with a
// file, on disk; the secret itself is never stored or logged. Thread-safe:
// one mutex, as hellos are rare.
#pragma once

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <string>
#include <unordered_map>

#include "identity_file.h"

namespace parvanta::server {

class IdentityRegistry {
public:
    enum class Verdict {
        Unbound,   // never bound and no secret: in, as before
        Bound,     // never bound, a secret came: bound to it now
        Proven,    // bound, and this is its secret
        Unbindable,  // never bound, a secret came, but the registry is full: in, not bound
        Refused,   // bound, and the secret is missing or another
    };

    static constexpr std::size_t kDefaultMaxIdentities = 1'000'000;

    // With a file, its bindings are loaded (std::runtime_error when it is
    // damaged, see readIdentityFile) and every new binding is written to it.
    explicit IdentityRegistry(std::size_t maxIdentities = kDefaultMaxIdentities, std::filesystem::path file = {});

    // The verdict on a hello claiming `userId` with `secret` (empty: none).
    // An empty user id (a guest, named by the server) never binds.
    Verdict admit(const std::string& userId, const std::string& secret);

    std::size_t size() const;

private:
    struct Entry {
        std::string salt;
        Digest256 hash{};
    };
    void persist(const std::string& userId, const Entry& entry);  // with mutex_ held

    const std::size_t maxIdentities_;
    const std::filesystem::path file_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
};

const char* verdictName(IdentityRegistry::Verdict verdict);

}  // namespace parvanta::server
