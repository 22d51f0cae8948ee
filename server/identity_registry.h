// Which user ids are bound to a secret. The first hello that brings a secret
// for a user id binds the id to it; from then on a hello claiming that id
// must bring the same secret, so knowing a user id (every member of a room
// sees them) is not enough to pass for its player. Hellos without a secret
// keep working for ids that were never bound, as older clients send none.
//
// Only a salted HMAC-SHA-256 of each secret is kept, in memory and, with a
// file, on disk; the secret itself is never stored or logged. New bindings
// from one network (see network_prefix.h) are limited per minute, so one
// host cannot fill the registry. Thread-safe: one mutex, never held while
// the disk is written (that is the writer's thread).
//
// With several processes (identity_shared.h) an id this one has not seen is
// looked up in the shared bindings first, and a new binding counts only once
// it is made there: the first process to bind an id wins on all of them.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "identity_file.h"
#include "identity_shared.h"
#include "identity_writer.h"

namespace parvanta::server {

class IdentityRegistry {
public:
    enum class Verdict {
        Unbound,     // never bound and no secret: in, as before
        Bound,       // never bound, a secret came: bound to it now
        Proven,      // bound, and this is its secret
        Unbindable,  // never bound, a secret came, but the registry is full: in, not bound
        Deferred,    // never bound, a secret came, but its network bound its most this minute: in, not bound
        Refused,     // bound, and the secret is missing or another
        Unverified,  // not seen here, and the shared bindings cannot be reached: refused until they can
        Count,
    };
    using Answer = std::function<void(Verdict)>;

    static constexpr std::size_t kDefaultMaxIdentities = 1'000'000;
    static constexpr std::size_t kDefaultNewPerPrefixPerMinute = 30;

    // With a file, its bindings are loaded (std::runtime_error when it is
    // damaged, see readIdentityFile) and every new binding is written to it.
    explicit IdentityRegistry(std::size_t maxIdentities = kDefaultMaxIdentities, std::filesystem::path file = {},
                              std::size_t newPerPrefixPerMinute = kDefaultNewPerPrefixPerMinute,
                              std::shared_ptr<SharedIdentities> shared = nullptr);

    // The verdict on a hello claiming `userId` (canonical, see
    // identity_rules.h) with `secret` (empty: none) from the network
    // `prefix`. `answer` is called at once, or, for a new binding kept in a
    // file, on the writer's thread once the binding is on disk. An empty user
    // id (a guest, named by the server) never binds.
    void admit(const std::string& userId, const std::string& secret, const std::string& prefix, Answer answer);
    // The same, waiting for the answer.
    Verdict admit(const std::string& userId, const std::string& secret, const std::string& prefix = {});

    // Offers every binding this process holds to the shared bindings (at
    // start, and when they come back: a Redis that lost its data learns them
    // again before another process can bind those ids anew).
    void shareKnown();

    std::size_t size() const;

private:
    struct Entry {
        std::string salt;
        Digest256 hash{};
    };
    static Verdict verdictOn(const Entry& entry, const std::string& secret);
    static Verdict unreachedVerdict(const std::string& userId);
    // A binding for an id nobody holds: made in memory, in the shared
    // bindings when there are some, then in the file.
    void bindHere(const std::string& userId, const std::string& secret, const std::string& prefix, Answer answer);
    void keep(IdentityBinding binding, Answer answer);
    // A binding another process made, kept from now on.
    Entry remember(const IdentityBinding& held);
    // Takes back a binding made here that the shared bindings did not take.
    void forget(const IdentityBinding& binding);
    // Whether `prefix` may bind one more id this minute (counted when so); with mutex_ held.
    bool takeNewBinding(const std::string& prefix);

    const std::size_t maxIdentities_;
    const std::size_t newPerPrefixPerMinute_;
    const std::filesystem::path file_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
    std::chrono::steady_clock::time_point minuteStart_{};
    std::unordered_map<std::string, std::size_t> newThisMinute_;  // by prefix
    std::shared_ptr<SharedIdentities> shared_;  // null with one process
    std::unique_ptr<IdentityWriter> writer_;  // with a file only; last, so it stops first
};

const char* verdictName(IdentityRegistry::Verdict verdict);

}  // namespace parvanta::server
