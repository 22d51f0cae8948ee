#include "identity_registry.h"

#include <random>
#include <stdexcept>

#include "log.h"

namespace parvanta::server {

namespace {

// 16 bytes from the system's entropy, as 32 hex digits.
std::string freshSalt() {
    std::random_device entropy;
    Digest256 bytes{};
    for (std::size_t i = 0; i < 16; i += 4) {
        const std::uint32_t word = entropy();
        for (int j = 0; j < 4; ++j) bytes[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
    }
    return hexOf(bytes).substr(0, 32);
}

}  // namespace

const char* verdictName(IdentityRegistry::Verdict verdict) {
    switch (verdict) {
    case IdentityRegistry::Verdict::Unbound: return "unbound";
    case IdentityRegistry::Verdict::Bound: return "bound";
    case IdentityRegistry::Verdict::Proven: return "proven";
    case IdentityRegistry::Verdict::Unbindable: return "unbindable";
    case IdentityRegistry::Verdict::Refused: return "refused";
    }
    return "refused";
}

IdentityRegistry::IdentityRegistry(std::size_t maxIdentities, std::filesystem::path file)
    : maxIdentities_(maxIdentities), file_(std::move(file)) {
    if (file_.empty()) return;
    const bool existed = std::filesystem::exists(file_);
    for (IdentityBinding& b : readIdentityFile(file_)) entries_[b.userId] = Entry{std::move(b.salt), b.hash};
    LogLine(LogLevel::Info, "identities_loaded").kv("file", file_.string()).kv("bound", entries_.size());
    if (entries_.size() > maxIdentities_)
        LogLine(LogLevel::Warn, "identities_over_limit").kv("bound", entries_.size()).kv("max", maxIdentities_);
    // Written at once, so a folder the server cannot write to stops it now
    // rather than at the first binding.
    if (!existed) {
        std::string error;
        if (!writeIdentityFile(file_, {}, error)) throw std::runtime_error("identity file: " + error);
    }
}

IdentityRegistry::Verdict IdentityRegistry::admit(const std::string& userId, const std::string& secret) {
    if (userId.empty()) return Verdict::Unbound;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = entries_.find(userId);
    if (it != entries_.end()) {
        if (secret.empty()) return Verdict::Refused;
        return equalInConstantTime(hmacSha256(it->second.salt, secret), it->second.hash) ? Verdict::Proven
                                                                                          : Verdict::Refused;
    }
    if (secret.empty()) return Verdict::Unbound;
    if (entries_.size() >= maxIdentities_) {
        LogLine(LogLevel::Warn, "identity_not_bound").kv("user", userId).kv("why", "registry full").kv("max", maxIdentities_);
        return Verdict::Unbindable;
    }
    Entry entry{freshSalt(), {}};
    entry.hash = hmacSha256(entry.salt, secret);
    entries_.emplace(userId, std::move(entry));
    persist();
    return Verdict::Bound;
}

std::size_t IdentityRegistry::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
}

// A binding that cannot be written stays in memory: its client sends the
// same secret after a restart and binds again.
void IdentityRegistry::persist() {
    if (file_.empty()) return;
    std::vector<IdentityBinding> bindings;
    bindings.reserve(entries_.size());
    for (const auto& [userId, entry] : entries_) bindings.push_back({userId, entry.salt, entry.hash});
    std::string error;
    if (!writeIdentityFile(file_, bindings, error))
        LogLine(LogLevel::Error, "identity_file_not_written").kv("error", error);
}

}  // namespace parvanta::server
